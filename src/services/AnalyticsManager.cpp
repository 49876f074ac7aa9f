/*
 * Turns player actions into named events with typed parameters and hands them to an
 * AnalyticsService. The LogEvent methods build the parameters and go through Send, which adds the
 * world time and logs standard exceptions instead of passing them on. Start checks the service and
 * switches collection on, then leaves the app-open events to a routine at the end of the frame.
 * The service is created at first use, so another one must be set earlier to receive the first
 * events.
 */
#include "services/AnalyticsManager.h"

#include "foundation/EventConstants.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/SceneManager.h"

#include <fmt/format.h>

#include <cstdlib>

namespace kestrel {

AnalyticsService& AnalyticsManager::service() {
    if (!service_) service_ = std::make_shared<AnalyticsService>();
    return *service_;
}

void AnalyticsManager::Initiate() {
    if (!IsInstance()) return;
    if (!transform().parent()) world().scenes().DontDestroyOnLoad(gameObject());
}

void AnalyticsManager::Start() {
    if (!IsInstance() || started_) return;
    // Set before the check, so a second call neither checks again nor repeats the app-open events,
    // even if the first check threw.
    started_ = true;
    try {
        const DependencyStatus status = service().CheckDependencies();
        service().SetAnalyticsCollectionEnabled(true);
        if (status == DependencyStatus::Available) {
            isReady = true;
        } else {
            Log::Error("Could not resolve all analytics dependencies: {0}", AnalyticsService::StatusName(status));
        }
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
    // Outside the try block, so the app-open events are attempted even when the check failed.
    StartRoutine([this]() -> Routine {
        co_await EndOfFrame{};
        LogEventAppOpen();
    });
}

void AnalyticsManager::Send(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    try {
        service().LogEvent(name, parameters, world().time().timeAsDouble);
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
}

std::string AnalyticsManager::FormatLocalTime(const std::tm& local, long utcOffsetSeconds) {
    // The sign is printed separately, so the absolute offset is split: -12600 seconds gives 210
    // minutes and prints as "-03:30".
    const long minutes = std::labs(utcOffsetSeconds) / 60;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, utcOffsetSeconds < 0 ? '-' : '+',
                       minutes / 60, minutes % 60);
}

std::string AnalyticsManager::FormatLocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    return FormatLocalTime(local, local.tm_gmtoff);
}

void AnalyticsManager::LogEventAppOpen() {
    Send(AnalyticsService::kEventAppOpen);
    std::string time;
    try {
        // wallClock can be replaced and may throw; that drops only the timed event, as the
        // standard one has already been sent.
        time = FormatLocalTime(wallClock());
    } catch (const std::exception& e) {
        Util::Loged(e);
        return;
    }
    Send(EventConstants::OPEN_APP, {{"TIME", time}});
}

void AnalyticsManager::LogEventAppQuit() { Send(EventConstants::APP_QUIT, {{"appQuit", std::int64_t{1}}}); }

void AnalyticsManager::LogEventTutorialBegin() { Send(AnalyticsService::kEventTutorialBegin); }

void AnalyticsManager::LogEventTutorialComplete() { Send(AnalyticsService::kEventTutorialComplete); }

void AnalyticsManager::LogEventTutorialCompleteByStep(int step) {
    // The explicit 64-bit value selects the integer alternative of AnalyticsValue, not the double.
    Send(EventConstants::STEP_INDEX, {{"INDEX", std::int64_t{step}}});
}

void AnalyticsManager::LogEventClickFeature(std::string_view name) { Send(name, {{"COUNT", std::int64_t{1}}}); }

void AnalyticsManager::LogEventUpgradeHero(HeroType hero, int level) {
    Send(EventConstants::UPGRADE_HERO, {{AnalyticsService::kParameterItemId, std::int64_t{ToUnderlying(hero)}},
                                        {AnalyticsService::kParameterLevel, std::int64_t{level}}});
}

void AnalyticsManager::LogEventHeroSelected(HeroType hero) {
    Send(EventConstants::HERO_SELECTED, {{AnalyticsService::kParameterItemId, std::int64_t{ToUnderlying(hero)}}});
}

void AnalyticsManager::LogEventBuyItemShop(std::string_view name, int item) {
    Send(name, {{AnalyticsService::kParameterItemId, std::int64_t{item}}});
}

void AnalyticsManager::LogEventOpenBox(std::string_view name, int box) {
    Send(name, {{AnalyticsService::kParameterItemId, std::int64_t{box}}});
}

void AnalyticsManager::LogEventTimesToUpgradeLevel(HeroType hero, int level, int battles) {
    // The hero goes into the event name and the level into the parameter name: hero value 2 at
    // level 5 after 12 battles appends "2" to UPGRADE_HERO and "5" to LEVEL, with 12 as the value.
    Send(std::string(EventConstants::UPGRADE_HERO) + std::to_string(ToUnderlying(hero)),
         {{std::string(EventConstants::LEVEL) + std::to_string(level), std::int64_t{battles}}});
}

}  // namespace kestrel
