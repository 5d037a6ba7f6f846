/*
 * Moves the local player's body, with the work split between two callbacks. Each frame OnUpdate
 * turns the view, detects take-off and landing and reshapes the capsule, while a fixed step runs
 * at most one of a glide, a ladder step or ordinary movement. Buttons and jump pads set flags such
 * as m_Jump, which a later fixed step consumes. State is written by input, jumps, landings,
 * crouching and ladders, and it helps to select the speed. m_MoveDir carries the vertical speed
 * from step to step, while ordinary movement rebuilds its horizontal part. Awake must set local_
 * before the update callbacks do anything.
 */
#include "player/first_person_controller.h"

#include <utility>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "match/player_ui_bank.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/log.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/time.h"
#include "platform/media/audio_source.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "player/crosshair.h"
#include "player/foot_steps_library.h"
#include "player/joystick.h"
#include "player/ladder.h"
#include "player/player_damage_manager.h"
#include "player/player_weapons.h"
#include "player/touch_helper.h"

namespace kora {

namespace {
constexpr float kCrouchHeight = 1.4f;
constexpr float kCrouchCameraHeight = 0.2f;
// The two thresholds below are shares of the glide's progress, not seconds. Progress grows by dt /
// 1.5, so the impact at 0.6 comes after about 0.9 seconds and the end at 0.7 after about 1.05.
constexpr float kGlideTime = 1.5f;
constexpr float kGlideImpactAt = 0.6f;
constexpr float kGlideEndAt = 0.7f;
constexpr float kMinFallTime = 0.4f;
}  // namespace

// Tuning values and assigned references are listed here; running state such as isClimbing or
// m_MoveDir is not. WeaponWeight is only a starting value, since OnChangeWeapon replaces it.
KORA_COMPONENT(gx_FirstPersonController) {
    d.Field("WalkSpeed", &gx_FirstPersonController::WalkSpeed);
    d.Field("m_RunSpeed", &gx_FirstPersonController::m_RunSpeed);
    d.Field("m_CrouchSpeed", &gx_FirstPersonController::m_CrouchSpeed);
    d.Field("m_ClimbSpeed", &gx_FirstPersonController::m_ClimbSpeed);
    d.Field("m_JumpSpeed", &gx_FirstPersonController::m_JumpSpeed);
    d.Field("JumpMinRate", &gx_FirstPersonController::JumpMinRate);
    d.Field("AirControlMultiplier", &gx_FirstPersonController::AirControlMultiplier);
    d.Field("m_StickToGroundForce", &gx_FirstPersonController::m_StickToGroundForce);
    d.Field("m_GravityMultiplier", &gx_FirstPersonController::m_GravityMultiplier);
    d.Field("RunFovEffect", &gx_FirstPersonController::RunFovEffect);
    d.Field("KeepToCrouch", &gx_FirstPersonController::KeepToCrouch);
    d.Field("FallDamage", &gx_FirstPersonController::FallDamage);
    d.Field("SafeFallDistance", &gx_FirstPersonController::SafeFallDistance);
    d.Field("DeathFallDistance", &gx_FirstPersonController::DeathFallDistance);
    d.Field("m_MouseLook", &gx_FirstPersonController::m_MouseLook);
    d.Field("HeatRoot", &gx_FirstPersonController::HeatRoot);
    d.Field("CameraRoot", &gx_FirstPersonController::CameraRoot);
    d.Field("FootStepVolume", &gx_FirstPersonController::FootStepVolume);
    d.Field("FootStepLibrary", &gx_FirstPersonController::FootStepLibrary);
    d.Field("m_JumpSound", &gx_FirstPersonController::m_JumpSound);
    d.Field("m_LandSound", &gx_FirstPersonController::m_LandSound);
    d.Field("StandIcon", &gx_FirstPersonController::StandIcon);
    d.Field("CrouchIcon", &gx_FirstPersonController::CrouchIcon);
    d.Field("WeaponWeight", &gx_FirstPersonController::WeaponWeight);
}

void gx_FirstPersonController::Awake() {
    // A copy of someone else's player neither ticks nor looks.
    if (networkView() != nullptr && !isMine()) return;
    // A body without a network view counts as local too. On a remote copy this stays false, and
    // the callbacks below return on it.
    local_ = true;
    gx_ManagedBehaviour::Awake();
    if (!HeatRoot)
        Debug::LogWarning("gx_FirstPersonController: HeatRoot is not set, so the view cannot turn.");
    controller_ = GetComponent<CharacterController>();
    if (CharacterController* cc = controller_.get()) {
        // The standing shape is recorded before any crouch, because CrouchShape derives both of
        // its shapes from it.
        standHeight_ = cc->height;
        standCenter_ = cc->center;
    }
    // The search goes by the PlayerWeapons type, so a dynamic cast is needed to hold the result as
    // a Component. If nothing is found the cast yields null.
    Component* weapons = dynamic_cast<Component*>(GetComponentInChildren<PlayerWeapons>(true));
    GunManager = weapons;
    DamageManager = GetComponent<gx_PlayerDamageManager>();
    if (!FootStepLibrary) FootStepLibrary = GetComponentInChildren<gx_FootStepsLibrary>(true);
    Joystick = FindObjectOfType<gx_Joystick>();
    if (Transform* cam = CameraRoot.get()) defaultCameraRPosition = cam->localPosition();
    m_Jumping = false;
    AudioSource* audio = gameObject().AddComponent<AudioSource>();
    audio->playOnAwake = false;
    audio->volume = FootStepVolume;
    audio_ = audio;
    Transform* head = HeatRoot.get();
    // Init takes the head by reference, so the body's own transform is passed when there is no
    // head.
    m_MouseLook.Init(transform(), head != nullptr ? *head : transform(), weapons);
    lastJumpTime = Time::time();
    runFov_ = 0;
}

void gx_FirstPersonController::OnEnable() {
    if (!local_) return;
    gx_ManagedBehaviour::OnEnable();
    // The handlers capture this, so OnDisable has to remove them by owner; a handler left behind
    // would still call into a disabled or destroyed controller.
    gx_EventHandler::OnRoundEnd().Add(this, [this] { OnRoundEnd(); });
    gx_EventHandler::OnChangeWeapon().Add(this, [this](int id) { OnChangeWeapon(id); });
    gx_TouchHelper::OnCrouch().Add(this, [this] { OnCrouchClicked(); });
    gx_TouchHelper::OnJump().Add(this, [this] { OnJump(); });
}

void gx_FirstPersonController::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    if (!local_) return;
    gx_EventHandler::OnRoundEnd().RemoveOwner(this);
    gx_EventHandler::OnChangeWeapon().RemoveOwner(this);
    gx_TouchHelper::OnCrouch().RemoveOwner(this);
    gx_TouchHelper::OnJump().RemoveOwner(this);
}

bool gx_FirstPersonController::isGrounded() const {
    const CharacterController* cc = controller_.get();
    // Without a controller the body counts as airborne.
    return cc != nullptr && cc->isGrounded();
}

void gx_FirstPersonController::OnUpdate() {
    if (!local_) return;
    CharacterController* cc = controller_.get();
    Velocity = cc != nullptr ? cc->velocity() : Vector3::zero;
    VelocityMagnitude = Velocity.magnitude();

    // The look comes before the returns below, so it is still updated after the round has ended
    // and while the player is chatting. On a ladder it also receives the insertion point of the
    // trigger that was entered.
    if (Transform* head = HeatRoot.get()) {
        gx_Ladder* ladder = isClimbing ? m_Ladder.get() : nullptr;
        m_MouseLook.LookRotation(transform(), *head, ladder != nullptr ? ladder->InsertionPoint() : nullptr);
    }
    if (Finish) return;
    if (gx_GameData* data = gx_GameData::Instance(); data != nullptr && data->isChating) return;

    const bool grounded = isGrounded();
    const float height = transform().position().y;
    if (grounded && !m_PreviouslyGrounded) {
        PlayOnce(m_LandSound);
        isFalling = false;
        // FallCheck reads JumpDirection and the recorded heights, so it must run before the resets
        // below. hasTouchGround is set by a fixed step that begins on the ground; until then a
        // landing does no damage.
        if (FallDamage && hasTouchGround) FallCheck();
        m_MoveDir.y = 0;
        JumpDirection = 0;
        m_Jumping = false;
        // A crouched body stays crouched through a landing, so it can neither jump nor read as idle.
        State = Crounching ? PlayerState::Crouching : PlayerState::Idle;
        gx_EventHandler::OnSmallImpactEvent();
    } else if (!grounded && m_PreviouslyGrounded && !isFalling) {
        isFalling = true;
        // From the last grounded height: the capsule's round bottom slides over an edge while still
        // grounded, and that slide is part of the fall.
        PostGroundVerticalPos = lastGroundedHeight_;
        fallingTime = Time::time();
    }
    if (isFalling) TrackApex();
    // Walking off an edge would otherwise start the fall at the downward speed that holds the body
    // to the ground, 10 by default. A jump is left out because its upward speed must survive.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
    CrouchShape();
    // These two are stored last, because the tests above compare this frame with the one before
    // it.
    if (grounded) lastGroundedHeight_ = height;
    m_PreviouslyGrounded = grounded;
}

void gx_FirstPersonController::OnFixedUpdate() {
    if (!local_ || Finish) return;
    CharacterController* cc = controller_.get();
    if (cc == nullptr || !cc->enabled()) return;
    const float dt = Time::fixedDeltaTime();
    // A glide places the body directly, so input, gravity and the ladder step are all skipped
    // until it ends.
    if (MoveToStarted) {
        GlideStep(dt);
        return;
    }
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr || !data->isChating) {
        GetInput();
    } else {
        // Chatting only zeroes the input. The rest of the step still runs, so a body in the air
        // keeps falling.
        m_Input = Vector2::zero;
    }
    if (isClimbing) {
        LadderStep(dt);
        return;
    }

    desiredMove = transform().forward() * m_Input.y + transform().right() * m_Input.x;
    RaycastHit hit;
    const Vector3 centre = transform().TransformPoint(cc->center);
    // The body's own layer is masked out, or the cast could report the player as the ground. When
    // nothing is hit, groundNormal_ keeps its last value, which is straight up at the start.
    const int mask = Physics::AllLayers & ~(1 << gameObject().layer());
    if (Physics::SphereCast(centre, cc->radius * 0.5f, Vector3::down, hit, cc->height * 0.5f, mask,
                            QueryTriggerInteraction::Ignore))
        groundNormal_ = hit.normal;
    // Projection shortens the horizontal part on a slope. Walking straight up 30 degrees turns a
    // forward 1 into 0.75 forward and 0.43 up. Only the horizontal part is used, so at speed 3.5
    // the body advances at about 2.6.
    desiredMove = Vector3::ProjectOnPlane(desiredMove, groundNormal_);
    m_MoveDir.x = desiredMove.x * _speed;
    m_MoveDir.z = desiredMove.z * _speed;

    if (cc->isGrounded()) {
        // A steady downward speed presses the capsule to the ground on slopes and steps, so it
        // goes on reading as grounded. It is assigned, not added, so it cannot build up.
        m_MoveDir.y = -m_StickToGroundForce;
        hasTouchGround = true;
        if (m_Jump || hasPlatformJump) {
            // A jump pad's force wins over the player's own jump when both are waiting, and both
            // flags are cleared together so that one launch uses up both.
            m_MoveDir.y = hasPlatformJump ? PlatformJumpForce : m_JumpSpeed;
            PlayOnce(m_JumpSound);
            m_Jumping = true;
            m_Jump = hasPlatformJump = false;
            State = PlayerState::Jumping;
            lastJumpTime = Time::time();
        }
    } else {
        // Gravity adds to the speed left by the previous step, which is how a jump slows, turns
        // and falls. The multiplication by dt here gives a speed; the one in Move turns that speed
        // into a distance.
        m_MoveDir.y += Physics::gravity().y * m_GravityMultiplier * dt;
        // With the default 0.8, a running speed of 7 gives 5.6 in the air.
        m_MoveDir.x = AirControlMultiplier * desiredMove.x * _speed;
        m_MoveDir.z = AirControlMultiplier * desiredMove.z * _speed;
    }
    m_CollisionFlags = cc->Move(m_MoveDir * dt);
}

// Ladder triggers are children of the object holding the ladder, and the child's name tells which
// end was touched. The same trigger means getting on or off depending on isClimbing: either end
// starts a climb, and either end finishes one.
void gx_FirstPersonController::OnTriggerEnter(Collider& other) {
    if (!local_) return;
    Transform* parent = other.transform().parent();
    if (parent == nullptr) return;
    gx_Ladder* ladder = parent->GetComponent<gx_Ladder>();
    if (ladder == nullptr || !ladder->CanUse()) return;
    m_Ladder = ladder;
    ladder->SetInsertionPoint(&other.transform());
    const std::string& name = other.gameObject().name();
    if (name == gx_Ladder::BottomColName) {
        if (isClimbing) {
            ToggleClimbing();
            // Leaving at the bottom needs no glide, so any pending one is dropped.
            ladder->SetHasPending(false);
        } else {
            ladder->ToBottom();
            ToggleClimbing();
        }
    } else if (name == gx_Ladder::TopColName) {
        if (isClimbing) {
            ladder->SetToTop();
            // The glide is started here because climbing ends on the next line, after which
            // LadderStep no longer runs to start it. Passing true asks for the small impact near
            // its end.
            if (!MoveToStarted) MoveTo(ladder->GetCurrent(), true);
            ToggleClimbing();
        } else {
            ladder->ToMiddle();
            ToggleClimbing();
        }
    }
}

void gx_FirstPersonController::OnJump() {
    if (!local_) return;
    // The touch jump leaves a ladder as the space key does, so touch players can get off mid-way.
    if (isClimbing) {
        leaveLadder_ = true;
        return;
    }
    // The flag waits for a grounded step, so a press made in the air takes effect on landing.
    if (!m_Jump && !Crounching) m_Jump = true;
}

void gx_FirstPersonController::OnCrouchClicked() {
    // Only the flag and the state change here; CrouchShape resizes the capsule and eases the
    // camera on later frames.
    Crounching = !Crounching;
    State = Crounching ? PlayerState::Crouching : PlayerState::Idle;
    ShowStateIcon();
    if (gx_UCrosshair* crosshair = gx_UCrosshair::Instance()) crosshair->OnCrouch(Crounching);
}

// The launch happens on the next grounded fixed step. JumpInmune exempts the landing that follows
// from fall damage, and FallCheck clears it there.
void gx_FirstPersonController::PlatformJump(float force) {
    PlatformJumpForce = force;
    hasPlatformJump = true;
    JumpInmune = true;
}

void gx_FirstPersonController::PlayFootStepAudio(bool /*b*/) {
    gx_FootStepsLibrary* library = FootStepLibrary.get();
    if (library == nullptr || (!isGrounded() && !isClimbing)) return;
    // This points into the library's own list, so the reordering below lasts from one step to the
    // next. Climbing uses the metal sounds without looking at the ground.
    std::vector<std::string>* clips = &library->MetalStepSounds;
    if (!isClimbing) {
        RaycastHit hit;
        const int mask = Physics::AllLayers & ~(1 << gameObject().layer());
        std::string_view tag = "none";
        // The ray starts slightly above the body's position so that it does not begin on or inside
        // the floor. No hit, or a tag other than the two named, gives the default sounds.
        if (Physics::Raycast(transform().position() + Vector3::up * 0.1f, Vector3::down, hit, 5.0f, mask,
                             QueryTriggerInteraction::Ignore) &&
            hit.gameObject() != nullptr)
            tag = hit.gameObject()->tag();
        clips = tag == "Water"   ? &library->WatertepSounds
                : tag == "Metal" ? &library->MetalStepSounds
                                 : &library->m_FootstepSounds;
    }
    // One clip plays it every time; with more, index 0 holds the last one played so it never repeats.
    if (clips->empty()) return;
    size_t n = 0;
    if (clips->size() > 1) n = static_cast<size_t>(Random::Range(1, static_cast<int>(clips->size())));
    PlayOnce((*clips)[n]);
    // With clips A, B, C, a draw of index 1 plays B and leaves B, A, C, so the next draw is
    // between A and C.
    std::swap((*clips)[n], (*clips)[0]);
}

void gx_FirstPersonController::OnChangeWeapon(int id) {
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return;
    WeaponWeight = data->GetWeapon(id).Weight;
}

void gx_FirstPersonController::GetInput() {
    gx_Joystick* stick = Joystick.get();
    HorizontalInput = stick != nullptr ? stick->Horizontal() : 0.0f;
    // The factor lets the forward axis pass 1, which is the running test below: a stick pushed
    // beyond 0.8 runs, while 0.8 itself gives exactly 1 and walks.
    VerticalInput = stick != nullptr ? stick->Vertical() * 1.25f : 0.0f;
    m_Input = Vector2(HorizontalInput, VerticalInput);
    if (State != PlayerState::Climbing) {
        if (m_Input.magnitude() > 0) {
            if (VerticalInput > 1) {
                if (!Crounching) State = PlayerState::Running;
            } else if (!Crounching) {
                if (VerticalInput != 0)
                    State = PlayerState::Walking;
                else if (State != PlayerState::Jumping)
                    State = PlayerState::Idle;
            }
        } else if (isGrounded() && !Crounching && State != PlayerState::Jumping) {
            State = PlayerState::Idle;
        }
    }
    // Crouching is tested first, so it sets the pace whatever State says.
    float base = Crounching ? m_CrouchSpeed : State == PlayerState::Running ? m_RunSpeed : WalkSpeed;
    // Limits diagonal speed, after the running test has used the raw value: 0.75 across and 1.0
    // forward has length 1.25 and becomes 0.6 and 0.8. Shorter inputs keep their length, so a
    // light push moves slowly.
    if (m_Input.magnitude() > 1) m_Input = m_Input.normalized();
    if (RunFovEffect)
        runFov_ = Mathf::Lerp(runFov_, State == PlayerState::Running ? 8.0f : 0.0f, Time::deltaTime() * 6);
    SetSpeed(base);
}

void gx_FirstPersonController::SetSpeed(float baseSpeed) {
    // Weight is taken straight off the speed. At weight 1, running at 8 becomes 7 and walking at
    // 4.5 becomes 3.5; at weight 3 a crouch would reach 0, and the lower bound holds it at 2.
    _speed = Mathf::Clamp(baseSpeed - static_cast<float>(WeaponWeight), 2.0f, 10.0f);
}

void gx_FirstPersonController::CrouchShape() {
    CharacterController* cc = controller_.get();
    const float k = Time::deltaTime() * 8;
    // The feet stay where they are: the capsule shrinks from the top.
    if (cc != nullptr) {
        const float height = Crounching ? kCrouchHeight : standHeight_;
        if (cc->height != height) {
            cc->height = height;
            // Lowering the centre by half the lost height keeps the bottom in place. From 2.0 to
            // 1.4 the centre drops 0.3, and the bottom stays 1.0 below the standing centre.
            cc->center = standCenter_ - Vector3::up * ((standHeight_ - height) * 0.5f);
        }
    }
    if (Transform* cam = CameraRoot.get()) {
        Vector3 p = cam->localPosition();
        p.y = Mathf::Lerp(p.y, Crounching ? kCrouchCameraHeight : defaultCameraRPosition.y, k);
        cam->SetLocalPosition(p);
    }
}

void gx_FirstPersonController::TrackApex() {
    const float height = transform().position().y;
    if (height == PostGroundVerticalPos) return;
    // The first change of height decides the kind of fall and holds until landing: 1 for a jump
    // that rises, -1 for a drop off an edge. Equal heights are skipped above so that a still frame
    // decides nothing.
    if (JumpDirection == 0) JumpDirection = height > PostGroundVerticalPos ? 1 : -1;
    if (JumpDirection == 1) {
        // On the way up the start height follows the body to the apex. Once the body is lower,
        // that apex is copied for FallCheck. A drop leaves the start at the last grounded height.
        if (height >= PostGroundVerticalPos)
            PostGroundVerticalPos = height;
        else
            HigherPointOnJump = PostGroundVerticalPos;
    }
}

void gx_FirstPersonController::FallCheck() {
    // The exemption covers one landing and is used up even if that fall was short.
    if (JumpInmune) {
        JumpInmune = false;
        return;
    }
    // Brief losses of ground contact, such as on steps and bumps, are not falls.
    if (Time::time() - fallingTime <= kMinFallTime) return;
    const float landing = transform().position().y;
    // A jump is measured from its apex and a drop from its edge: leaving the ground at 2, peaking
    // at 5 and landing at 0 is a fall of 5.
    const float fall = JumpDirection != -1 ? HigherPointOnJump - landing : PostGroundVerticalPos - landing;
    if (fall <= SafeFallDistance) return;
    if (gx_PlayerDamageManager* damage = DamageManager.get())
        damage->GetFallDamage(fall / DeathFallDistance * 100);
}

void gx_FirstPersonController::LadderStep(float dt) {
    gx_Ladder* ladder = m_Ladder.get();
    // If the ladder has gone, climbing is switched off so that ordinary movement and gravity
    // resume on the next step.
    if (ladder == nullptr) {
        ToggleClimbing();
        return;
    }
    if (leaveLadder_ || Input::GetKeyDown(KeyCode::Space)) {
        LeaveLadder();
        return;
    }
    // Getting on comes in two stages: the body first glides to the ladder's current point, and
    // input moves it only after GlideStep has cleared the pending mark.
    if (ladder->HasPending()) {
        if (!MoveToStarted) MoveTo(ladder->GetCurrent(), false);
        return;
    }
    // The ladder's forward axis is the climbing direction. Only the stick's vertical part counts,
    // and no gravity is added, so a released stick holds the body still.
    m_MoveDir = ladder->transform().forward() * m_Input.y * m_ClimbSpeed;
    if (CharacterController* cc = controller_.get()) m_CollisionFlags = cc->Move(m_MoveDir * dt);
}

void gx_FirstPersonController::LeaveLadder() {
    leaveLadder_ = false;
    ToggleClimbing();
    if (gx_Ladder* ladder = m_Ladder.get()) ladder->JumpOut();
    // The next ordinary step in the air adds gravity to this value instead of replacing it, so the
    // body leaves the ladder with a hop.
    m_MoveDir.y = m_JumpSpeed;
    m_MoveDir.z = 30;
    lastJumpTime = Time::time();
}

void gx_FirstPersonController::ToggleClimbing() {
    isClimbing = !isClimbing;
    // Cleared on every change, so a press left over from one ladder cannot throw the player off
    // the next.
    leaveLadder_ = false;
    State = isClimbing ? PlayerState::Climbing : (Crounching ? PlayerState::Crouching : PlayerState::Idle);
    if (gx_UIReferences* ui = gx_UIReferences::Instance())
        if (GameObject* button = ui->JumpLadder.get()) button->SetActive(isClimbing);
}

// Only records the glide; the movement begins on the next fixed step. Resetting glideImpact_ lets
// each glide fire its impact once.
void gx_FirstPersonController::MoveTo(Vector3 pos, bool down) {
    MoveToStarted = true;
    glideTarget_ = pos;
    glideT_ = 0;
    glideDown_ = down;
    glideImpact_ = false;
}

bool gx_FirstPersonController::GlideStep(float dt) {
    if (glideT_ >= kGlideEndAt) {
        // The pending mark must go before the glide ends, or LadderStep would start the same glide
        // again.
        if (gx_Ladder* ladder = m_Ladder.get()) ladder->SetHasPending(false);
        MoveToStarted = false;
        return false;
    }
    glideT_ += dt / kGlideTime;
    // The start point is the current position, not a stored one, so each step covers a growing
    // share of what is left. At dt 0.02 the first step covers about 1.3 percent and one at
    // progress 0.5 covers half, which brings the body very near the target before 0.7.
    transform().SetPosition(Vector3::Lerp(transform().position(), glideTarget_, glideT_));
    if (glideT_ >= kGlideImpactAt && glideDown_ && !glideImpact_) {
        glideImpact_ = true;
        gx_EventHandler::OnSmallImpactEvent();
    }
    return true;
}

void gx_FirstPersonController::ShowStateIcon() {
    gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance();
    if (bank == nullptr) return;
    if (Image* icon = bank->PlayerStateIcon.get()) icon->sprite = Crounching ? CrouchIcon : StandIcon;
}

void gx_FirstPersonController::PlayOnce(const std::string& clip) {
    if (clip.empty()) return;
    if (AudioSource* audio = audio_.get()) audio->PlayOneShot(clip);
}

}  // namespace kora
