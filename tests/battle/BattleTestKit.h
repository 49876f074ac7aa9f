/*
 * Assembles a small battle inside a World whose characters, screens and zone only write down what
 * is done to them. BuildBattleScene creates the objects, and the templates it gives the spawner
 * put a NetworkView and a TestCharacter on each character object. A character is then filled
 * either from its owner's player properties, which HeroProperties writes in the form
 * BattleInitiate reads, or from the arguments of a bot call. Tests read the outcome from the
 * public fields. Objects start on the first World step, so the fields of the scene can be set
 * between building and stepping.
 */
#pragma once
// Test stand-ins for the battle's neighbours: a character that records what the conductor
// does to it, recording screens and zone, and a battle scene built into a world.
#include "battle/GameManager.h"
#include "battle/HeroesSpawner.h"
#include "battle/IBattleCharacter.h"
#include "battle/IBattleScreens.h"
#include "battle/IBattleZone.h"
#include "battle/NetCustomTypes.h"
#include "battle/PlayerPostions.h"
#include "foundation/HeroTemplates.h"
#include "foundation/KestrelConfig.h"
#include "foundation/PlayerProp.h"
#include "foundation/TemplateRegistry.h"
#include "platform/core/World.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"

#include <string>
#include <vector>

namespace kestrel::test {

// The hero field comes from the template that built the object, infoHero from the data the
// character was given. Comparing the two shows whether the spawner picked the template that
// belongs to the data. A viewId of 0 means not initiated yet.
class TestCharacter : public Component, public IBattleCharacter {
public:
    HeroType hero = HeroType::None;  // of the template
    HeroType infoHero = HeroType::None;
    int level = 0;
    std::string name;
    int health = 0;
    int viewId = 0;
    bool isBot = false;
    int deadCalls = 0;
    int victoryCalls = 0;
    bool healthBarVisible = true;

    bool BattleInitiate(int id) override {
        // A second initiation is refused and changes nothing.
        if (viewId != 0) return false;
        viewId = id;
        // Relies on the template having added a NetworkView to the same object.
        auto* view = gameObject().GetComponent<NetworkView>();
        view->SetViewId(id);
        RealtimeClient& client = RealtimeSystem::Of(world()).client();
        const Room* room = client.currentRoom();
        // The owner is worked out from the view id. With no room, or an owner who is not in it,
        // the hero, level and name keep their defaults and initiation still succeeds.
        if (const Player* owner = room ? room->GetPlayer(RealtimeClient::OwnerOf(id)) : nullptr) {
            auto get = [&](const char* key) -> const Value* {
                auto it = owner->customProperties.find(key);
                return it == owner->customProperties.end() ? nullptr : &it->second;
            };
            // Both the key and the stored type must match; a property held as another type is
            // skipped, not converted.
            if (auto* v = get(PlayerProp::HeroType); v && v->Get<std::uint8_t>())
                infoHero = HeroType(*v->Get<std::uint8_t>());
            if (auto* v = get(PlayerProp::HeroLevel); v && v->Get<std::uint8_t>())
                level = *v->Get<std::uint8_t>();
            if (auto* v = get(PlayerProp::DisplayName); v && v->Get<std::string>())
                name = *v->Get<std::string>();
        }
        health = 100;
        // Runs last, so the conductor receives a character whose id, name, level and health are
        // already filled. It happens only on the client that owns the view.
        if (GameManager* game = GameManager::Of(world()); view->isMine() && game) game->Initiate(*this);
        return true;
    }
    // Takes everything from the arguments and reads no player properties. Unlike BattleInitiate,
    // it does not report the character to the conductor.
    bool BattleInitiateBot(int id, HeroType h, std::uint8_t l, const std::string& n,
                           int healthInit) override {
        if (viewId != 0) return false;
        isBot = true;
        viewId = id;
        gameObject().GetComponent<NetworkView>()->SetViewId(id);
        infoHero = h;
        level = l;
        name = n;
        // A starting health below 1 falls back to 100: 300 stays 300, while 0 becomes 100.
        health = healthInit < 1 ? 100 : healthInit;
        return true;
    }
    int BattlePlayerId() const override { return viewId; }
    HeroType BattleHero() const override { return hero; }
    int BattleHeroLevel() const override { return level; }
    std::string BattleDisplayName() const override { return name; }
    bool BattleIsDead() const override { return deadCalls > 0; }
    void BattleDead() override {
        // The first call deactivates the object; later calls are still counted, so a test can
        // notice a repeated death.
        if (deadCalls++ == 0) gameObject().SetActive(false);
    }
    void BattleVictory() override { ++victoryCalls; }
    void BattleShowHealthBar(bool visible) override { healthBarVisible = visible; }

    // What an owner does when its character's health reaches 0.
    void Kill(int killerId) {
        // The character is dead before the conductor hears of it, so BattleIsDead already answers
        // true inside OnDeadHandle. A killerId of 0 stands for the zone. The world must hold a
        // GameManager.
        BattleDead();
        const auto source = killerId == 0 ? DamageSource::Zone()
                                          : DamageSource::Weapon(static_cast<std::int16_t>(killerId),
                                                                 CommonSkillType::longGun);
        GameManager::Of(world())->OnDeadHandle(source, viewId);
    }
};

// Vectors keep each call in order, while boundCharacter and spectated keep the latest id, with 0
// for no call yet.
class TestScreens : public Component, public IBattleScreens {
public:
    std::vector<bool> touch;
    int boundCharacter = 0;
    int spectated = 0;
    std::vector<int> defeatRanks;
    std::vector<HeroType> victories;
    std::vector<std::string> kills;
    int music = 0;

    void SetTouchInput(bool enabled) override { touch.push_back(enabled); }
    void BindLocalCharacter(IBattleCharacter& c) override { boundCharacter = c.BattlePlayerId(); }
    void Spectate(IBattleCharacter& c) override { spectated = c.BattlePlayerId(); }
    void ShowDefeat(int rank, IBattleCharacter*) override { defeatRanks.push_back(rank); }
    void ShowVictory(HeroType hero) override { victories.push_back(hero); }
    void PushKill(const std::string& killer, const std::string& dier) override {
        kills.push_back(killer + ">" + dier);
    }
    void PlayBattleMusic() override { ++music; }
    void HideLoading() override {}
};

class TestZone : public Component, public IBattleZone {
public:
    bool visible = true;
    std::vector<glm::vec3> starts;
    // Negative means not started, because 0 is a possible world time.
    float startedAt = -1;
    void SetZoneVisible(bool v) override { visible = v; }
    void StartZone(glm::vec3 centre) override {
        starts.push_back(centre);
        // Each centre is recorded, but only the first start sets the time.
        if (startedAt < 0) startedAt = world().time().time;
    }
};

// Records every raised event a client receives.
class EventLog : public IRealtimeListener {
public:
    std::vector<EventData> events;
    void OnEvent(const EventData& e) override { events.push_back(e); }
    std::vector<EventData> Of(std::uint8_t code) const {
        std::vector<EventData> out;
        for (const auto& e : events)
            if (e.code == code) out.push_back(e);
        return out;
    }
};

// One test template per hero, each building a TestCharacter of that hero.
inline TemplateConfigs TestHeroTemplates() {
    TemplateConfigs table;
    for (int h = 1; h <= 8; ++h) {
        // The loop variable is captured by value, since the builder runs long after the loop has
        // ended. The NetworkView goes on first because initiation looks it up.
        Template tmpl{"TestHero_" + std::to_string(h), [h](GameObject& object) {
                          object.AddComponent<NetworkView>();
                          object.AddComponent<TestCharacter>().hero = static_cast<HeroType>(h);
                      }};
        table.Add(HeroBattleTemplate(static_cast<HeroType>(h)), tmpl);
    }
    return table;
}

// Settings of a short battle: 3 s start phase, zone after 1 s, start points, bot names.
inline KestrelConfig ShortBattleSettings(GameMode mode = GameMode::BATTLE_ONLINE, int bots = 2) {
    KestrelConfig settings;
    settings.GAME_MODE = mode;
    settings.SECOND_TIME_START_PHASE = 3.0f;
    settings.SECOND_TIME_DELAY_SCALE_MAP = 1.0f;
    settings.BOTS_BATTLE = bots;
    settings.heroSpawnMode = SpawnMode::RandomPoint;
    settings.botNameArray = {"Pico", "Lulu", "Rex", "Mona"};
    // Every drawn bot is therefore Jenny or Guzo.
    settings.botsArray = {BotByLeague{0, 0, {HeroType::Jenny, HeroType::Guzo}}};
    return settings;
}

// The battle objects of a client: start points, spawner, screens, zone and conductor.
struct BattleScene {
    // Borrowed pointers to components that live in the world; they must not outlast it.
    HeroesSpawner* spawner = nullptr;
    GameManager* manager = nullptr;
    TestScreens* screens = nullptr;
    TestZone* zone = nullptr;
    PlayerPostions* points = nullptr;
};

// Runs from (-30, 0, 20) to (25, 0, -13). All points differ, so a position identifies its index
// and a shuffle shows as a changed order.
inline std::vector<glm::vec3> TwelvePoints() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 12; ++i) points.push_back({float(i * 5 - 30), 0.0f, float(20 - i * 3)});
    return points;
}

inline BattleScene BuildBattleScene(World& world) {
    BattleScene s;
    GameObject& points = world.CreateObject("PlayerPositions");
    s.points = &points.AddComponent<PlayerPostions>();
    // Filled before the first step, because the spawner shuffles these points when it starts.
    s.points->playerPositions = TwelvePoints();
    s.screens = &world.CreateObject("Screens").AddComponent<TestScreens>();
    s.zone = &world.CreateObject("Zone").AddComponent<TestZone>();
    GameObject& spawner = world.CreateObject("HeroesSpawner");
    s.spawner = &spawner.AddComponent<HeroesSpawner>();
    s.spawner->heroesTemplate = TestHeroTemplates();
    GameObject& conductor = world.CreateObject("GameManager");
    conductor.AddComponent<NetworkView>();
    s.manager = &conductor.AddComponent<GameManager>();
    return s;
}

inline Properties HeroProperties(HeroType hero, int level, const std::string& name) {
    // Hero and level are narrowed to one byte to match the type that BattleInitiate asks for.
    return Properties{{PlayerProp::HeroType, Value(static_cast<std::uint8_t>(hero))},
                      {PlayerProp::HeroLevel, Value(static_cast<std::uint8_t>(level))},
                      {PlayerProp::DisplayName, Value(name)}};
}

// Gives null for an unknown id as well as for a character that is not a TestCharacter.
inline TestCharacter* Character(HeroesSpawner& spawner, int id) {
    return dynamic_cast<TestCharacter*>(spawner.GetPlayer(id));
}

}  // namespace kestrel::test
