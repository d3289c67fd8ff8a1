#pragma once
// The render tests' board (tests/render/fixtures) played headless: a game
// session on a scratch save, its first frame run, the log kept quiet.
#include "support/TempDir.h"
#include "app/GameSession.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace bw::test {

class BoardSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        AppOptions options;
        options.headless = true;
        options.saveDir = dir_.path() / "saves";
        options.memoryMB = 4096;
        options.contentDir = fs::path(BUSWAY_SOURCE_DIR) / "tests/render/fixtures";
        session_ = std::make_unique<GameSession>(options);
        session_->step();
    }
    void TearDown() override
    {
        session_.reset();
        Log::get().setEcho(true);
    }
    World& world() { return session_->world(); }

    TempDir dir_;
    std::unique_ptr<GameSession> session_;
};

}  // namespace bw::test
