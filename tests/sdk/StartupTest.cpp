// Consent gathering, the analytics start-up and crash reporting, against
// the simulated SDKs.
#include "SdkTestSupport.h"

#include "ads/AnalyticsStartup.h"

#include <thread>

using namespace bw;
using namespace bw::test;
using Stored = sdk::SimConsentSdk::Stored;

namespace {

class Consent : public SimFixture {
protected:
    // Stays null after launch(false).
    AdsManager* manager = nullptr;

    // The first scene: the ads manager (optional) and the consent script.
    void launch(bool withManager = true)
    {
        ObjRef root = w.createObject("Services");
        if (withManager) {
            manager = &root->addComponent<AdsManager>();
            manager->ShowTestAds = true;
        }
        root->addComponent<ConsentManager>();
    }
};

TEST_F(Consent, TheFormsAnswerDecidesWhetherAdsStart)
{
    struct Case {
        sdk::ConsentAnswer answer;
        Stored stored;
        int initialisations;
        const char* error;
    };
    // A refusal is an answer too: it is stored and written to the file, yet ads stay off. A form
    // that fails stores nothing, so no file appears, and one error is logged.
    const Case cases[] = {
        {sdk::ConsentAnswer::Granted, Stored::Granted, 1, nullptr},
        {sdk::ConsentAnswer::Denied, Stored::Denied, 0, nullptr},
        {sdk::ConsentAnswer::Error, Stored::None, 0, "The consent form could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        World world;
        TempDir d;
        // The log is shared by the whole process, so without this the error count of one case
        // would run into the next.
        Log::get().clear();
        sdk::SimulationSettings s;
        s.consent = c.answer;
        auto& h = sdk::installSdks(world, s, d.path(), std::make_unique<sdk::StandaloneHost>(world));
        ObjRef root = world.createObject("Services");
        root->addComponent<AdsManager>();
        root->addComponent<ConsentManager>();
        for (int f = 0; f < 60 * 3; ++f) world.step(1.0 / 60);

        EXPECT_EQ(h.simConsent()->formsShown(), 1);
        EXPECT_EQ(h.simConsent()->stored(), c.stored);
        EXPECT_EQ(h.simAds()->initialisations(), c.initialisations);
        EXPECT_EQ(fs::exists(sdk::SimConsentSdk::consentFile(d.path())), c.stored != Stored::None);
        if (c.error) {
            EXPECT_TRUE(Log::get().contains(c.error));
        }
        EXPECT_EQ(Log::get().errorCount(), c.error ? 1u : 0u);
    }
}

TEST_F(Consent, ConsentGivenInAnEarlierRunSkipsTheFormAndStartsAdsSoon)
{
    {
        // The temporary stream closes the file at the end of the statement, so the answer is on
        // disk before the SDKs are installed.
        std::ofstream(sdk::SimConsentSdk::consentFile(dir.path())) << R"({"consent":"granted"})";
    }
    install();
    launch();
    // Stops on the very step that initialises the ads, so the clock read below is the moment of
    // the start and not the end of a fixed wait.
    ASSERT_TRUE(runUntil([&] { return ads().initialisations() == 1; }, 5));
    EXPECT_EQ(consent().formsShown(), 0);
    // 0.5 s to the first step, the SDK's update time, and a frame per callback.
    EXPECT_NEAR(w.time().realtimeSinceStartup(), 0.5 + 0.4, 4.0 / 60);
}

TEST_F(Consent, AnUpdateThatFailsOfflineLeavesAdsUninitialised)
{
    sdk::SimulationSettings s;
    // The setting belongs to the ads but switches off the host's network, so the consent update
    // fails as well. The flow ends there, with no form and no initialisation.
    s.ads = sdk::AdFill::Offline;
    install(s);
    launch();
    run(3.0);
    EXPECT_TRUE(Log::get().contains("Consent information could not be updated"));
    EXPECT_EQ(consent().formsShown(), 0);
    EXPECT_EQ(ads().initialisations(), 0);
}

TEST_F(Consent, WithoutAnAdsManagerTheNullInstanceErrorIsLogged)
{
    install();
    // The consent script runs alone here. It gets as far as needing the manager, logs the error
    // and leaves the ads uninitialised.
    launch(false);
    run(3.0);
    EXPECT_TRUE(Log::get().contains("AdsManager instance is null. Initialize AdsManager before using it."));
    EXPECT_EQ(ads().initialisations(), 0);
}

class Analytics : public SimFixture {};

TEST_F(Analytics, AvailableDependenciesLogTheGameStart)
{
    install();
    w.createObject("Analytics")->addComponent<AnalyticsStartup>();
    run(1.0);
    EXPECT_TRUE(Log::get().contains("Dependicies Found"));
    const std::string lines = readText(sdk::SimAnalyticsSdk::eventsFile(dir.path()));
    // The file holds one JSON event per line. A single line break proves that one event was sent,
    // and it lets the whole text be parsed as one value.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    const json event = json::parse(lines);
    EXPECT_EQ(event["event"], "Game_Started");
    EXPECT_TRUE(event["params"].empty());
}

TEST_F(Analytics, UnavailableDependenciesLogTheStatusAndSendNothing)
{
    sdk::SimulationSettings s;
    s.analyticsAvailable = false;
    install(s);
    w.createObject("Analytics")->addComponent<AnalyticsStartup>();
    w.createObject("Crashes")->addComponent<CrashReporterStartup>();
    run(1.0);
    // One error from each of the two start-up components, which check the dependencies separately.
    EXPECT_EQ(Log::get().errorCount(), 2u);
    EXPECT_TRUE(Log::get().contains("Could not resolve the analytics dependencies: Missing"));
    EXPECT_FALSE(Log::get().contains("Dependicies Found"));
    // The file is created only when an event is written, so its absence shows that nothing was
    // sent.
    EXPECT_FALSE(fs::exists(sdk::SimAnalyticsSdk::eventsFile(dir.path())));
    EXPECT_FALSE(analytics().reportingCrashes());
}

TEST_F(Analytics, CrashReportingIsSwitchedOnAndWritesAReportForAnUncaughtException)
{
    install();
    w.createObject("Crashes")->addComponent<CrashReporterStartup>();
    run(1.0);
    EXPECT_TRUE(analytics().reportingCrashes());

#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer ends a forked child that starts a thread";
#else
    // In this style the forked child carries on from here with the SDKs already installed, so it
    // writes its report into this test's folder, where the parent can read it afterwards.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The exception is thrown on a thread of its own because leaving a thread function uncaught
    // ends the process; thrown directly in the statement, it would be caught by the test
    // framework.
    EXPECT_DEATH(std::thread([] { throw std::runtime_error("the engine fell over"); }).join(), "");
    const fs::path report = dir.path() / "crash-report-1.json";
    ASSERT_TRUE(fs::exists(report));
    const json r = json::parse(readText(report));
    EXPECT_EQ(r["fatal"], true);
    EXPECT_EQ(r["exception"], "std::runtime_error");
    EXPECT_EQ(r["message"], "the engine fell over");
#endif
}

}  // namespace
