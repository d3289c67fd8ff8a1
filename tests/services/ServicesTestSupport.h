#pragma once
// A fresh world with the services installed and a quiet, empty log.
#include "platform/services/Services.h"
#include "platform/runtime/World.h"
#include "support/WorldServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::test {

class ServiceWorld : public ::testing::Test, public WorldServices {
protected:
    World& servicesWorld() override { return w; }
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerServiceTypes();
        installServices(w, options());
    }
    virtual ServiceOptions options() const { return {}; }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }
    // The lines logged at a level since the last clear.
    static std::vector<std::string> lines(LogLevel level)
    {
        std::vector<std::string> out;
        for (const auto& l : Log::get().lines())
            if (l.level == level) out.push_back(l.text);
        return out;
    }

    World w;
};

}  // namespace bw::test
