#pragma once
// A gun object on a runtime of the game's content at 60 frames per second, for the scope components: the
// gun's own frame step is off, so a test aims and reloads it by setting its state, frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "core/update_manager.h"
#include "platform/engine/engine.h"
#include "player_fixture.h"
#include "weapons/gun.h"

namespace kora::test {

class ScopeFixture : public ::testing::Test {
  protected:
    static constexpr float kDt = 1.0f / 60;

    ScopeFixture() { rt.CreateGameObject("UpdateManager")->AddComponent<gx_UpdateManager>(); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            rt.Tick(kDt);
    }

    // An inactive gun object with its gun; the caller adds the scope and activates it.
    GameObject* MakeGun(const std::string& name) {
        GameObject* go = rt.CreateGameObject(name);
        go->SetActive(false);
        gun = go->AddComponent<gx_Gun>();
        gun->m_enable = false;
        return go;
    }

    size_t Logged(std::string_view needle) {
        size_t n = 0;
        for (const LogLine& l : rt.log().captured())
            n += l.text.find(needle) != std::string::npos;
        return n;
    }

    Runtime rt{PlayerOptions()};
    Runtime::Scope scope{rt};
    gx_Gun* gun = nullptr;
};

}  // namespace kora::test
