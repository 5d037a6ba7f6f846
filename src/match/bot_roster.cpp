/*
 * Keeps the scene's bot roster in a slot of the current runtime, so callers reach it without
 * knowing the manager's type.
 */
#include "match/bot_roster.h"

#include "platform/engine/engine.h"

namespace kora {

namespace {
struct RosterSlot {
    Ref<Component> owner;
};
}  // namespace

BotRoster* BotRoster::Find() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    Component* owner = runtime->Service<RosterSlot>().owner.get();
    // A roster already marked for destruction counts as absent.
    if (owner == nullptr || owner->destroyRequested()) return nullptr;
    // Gives null if the registered component is not a BotRoster.
    return dynamic_cast<BotRoster*>(owner);
}

void BotRoster::Register(Component& self) {
    if (Runtime* runtime = Runtime::Current()) runtime->Service<RosterSlot>().owner = Ref<Component>(&self);
}

}  // namespace kora
