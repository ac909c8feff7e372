#pragma once
// A headless game session on the real content with an in-memory profile and
// no network, with short forms for the mission's objects.
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/ui/text.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "support/console_session.hpp"

class MissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<mf::test::ConsoleSession>();
        session().platform().set_reachability(mf::Reachability::none);
    }
    void TearDown() override { session_.reset(); }

    // Runs console commands, expecting success; returns what they printed on stdout (trimmed).
    std::string run(std::string_view script) { return session_->run(script); }
    mf::app::Session& session() { return session_->session(); }
    mf::World& world() { return session_->world(); }
    mf::MemoryStore& store() { return dynamic_cast<mf::MemoryStore&>(session().store()); }
    game::GP_manager& gm() {
        mf::SceneObject* o = mf::find("GP_Manager");
        EXPECT_NE(o, nullptr);
        return *o->get<game::GP_manager>();
    }
    game::FPSPlayer& player() { return *mf::find("FPS Player")->get<game::FPSPlayer>(); }
    bool active(std::string_view path) {
        mf::SceneObject* o = world().find_path(path);
        return o && o->active_in_hierarchy();
    }
    std::string text(std::string_view path) {
        mf::SceneObject* o = world().find_path(path);
        auto* t = o ? o->get<mf::Text>() : nullptr;
        return t ? t->text : "<missing>";
    }
    // Loads the mission scene and stops right after it was built, before its
    // first frame, so a test can author the mission's data.
    void load_mission_unstarted(int n) {
        game::PlayerPref::LevelNo = game::PlayerPref::MissionNo = n;
        world().load_scene(2);
        session().console().step_frame();
    }

    std::unique_ptr<mf::test::ConsoleSession> session_;
};
