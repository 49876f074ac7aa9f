#pragma once
// The player's actions as analytics events (names from EventConstants). At its first
// frame it runs the service's dependency check, turns collection on, becomes ready when
// everything is available (else logs the status), and at the end of that frame sends the
// app-open events. Every send is guarded: a failure is logged and never reaches the
// caller. Events go out whether or not the manager is ready. Kept across scenes.
#include "foundation/HeroType.h"
#include "foundation/SingletonComponent.h"
#include "services/AnalyticsService.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class AnalyticsManager : public SingletonComponent<AnalyticsManager> {
public:
    bool isReady = false;
    // The wall clock of the app-open "TIME" parameter (the only wall-clock reading here).
    std::function<std::chrono::system_clock::time_point()> wallClock = [] { return std::chrono::system_clock::now(); };

    // Where events go; the user's data folder unless set before the first frame.
    void SetService(std::shared_ptr<AnalyticsService> service) { service_ = std::move(service); }
    AnalyticsService& service();

    void LogEventAppOpen();
    void LogEventAppQuit();
    void LogEventTutorialBegin();
    void LogEventTutorialComplete();
    void LogEventTutorialCompleteByStep(int step);
    void LogEventClickFeature(std::string_view name);
    void LogEventUpgradeHero(HeroType hero, int level);
    void LogEventHeroSelected(HeroType hero);
    void LogEventBuyItemShop(std::string_view name, int item);
    void LogEventOpenBox(std::string_view name, int box);
    void LogEventTimesToUpgradeLevel(HeroType hero, int level, int battles);

    // "yyyy-MM-ddTHH:mm:sszzz": local time with its offset from UTC, as "+07:00".
    static std::string FormatLocalTime(const std::tm& local, long utcOffsetSeconds);
    static std::string FormatLocalTime(std::chrono::system_clock::time_point when);

    void Initiate() override;
    void Start() override;

private:
    void Send(std::string_view name, std::vector<AnalyticsParameter> parameters = {});

    std::shared_ptr<AnalyticsService> service_;
    bool started_ = false;
};

}  // namespace kestrel
