/*
 * Turns a battle record into JSON and back, and wraps that JSON in a signed envelope. Seal
 * serialises the record once and signs that exact string; Open checks the signature over the
 * string as received and only then lets FromJson read its fields. Input that cannot be read comes
 * back as nullopt, and Open's verdict tells a bad signature from bad text.
 */
#include "server/trust/BattleRecord.h"

#include <nlohmann/json.hpp>

namespace kestrel::trust {

const BattleRecord::Player* BattleRecord::ForAccount(const std::string& account) const {
    // Players the relay could not identify are stored with an empty account, so an empty query
    // would otherwise match the first of them.
    if (account.empty()) return nullptr;
    for (const Player& p : players)
        if (p.account == account) return &p;
    return nullptr;
}

std::string BattleRecord::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Player& p : players)
        list.push_back({{"account", p.account}, {"actor", p.actor}, {"hero", p.hero}, {"rank", p.rank}});
    return nlohmann::json{{"battleId", battleId}, {"room", room},   {"startedAt", startedAt},
                          {"endedAt", endedAt},   {"final", final}, {"players", list}}
        .dump();
}

std::optional<BattleRecord> BattleRecord::FromJson(const std::string& text) {
    // With exceptions off, broken text gives a discarded value, which the object test refuses
    // along with arrays and plain numbers.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto str = [&](const nlohmann::json& o, const char* name, std::string& out) {
        auto it = o.find(name);
        if (it == o.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    // Takes JSON integers only: 3 passes, 3.0 and "3" do not. The type of `out` picks the
    // conversion.
    auto integer = [&](const nlohmann::json& o, const char* name, auto& out) {
        auto it = o.find(name);
        if (it == o.end() || !it->is_number_integer()) return false;
        out = it->get<std::remove_reference_t<decltype(out)>>();
        return true;
    };
    BattleRecord r;
    if (!str(j, "battleId", r.battleId) || r.battleId.empty() || !str(j, "room", r.room) ||
        !integer(j, "startedAt", r.startedAt) || !integer(j, "endedAt", r.endedAt))
        return std::nullopt;
    // Optional, unlike the fields above: absent or not a boolean, it stays false and the ranks
    // count as provisional.
    if (auto it = j.find("final"); it != j.end() && it->is_boolean()) r.final = it->get<bool>();
    auto players = j.find("players");
    if (players == j.end() || !players->is_array()) return std::nullopt;
    // One bad player refuses the whole record; an empty list is accepted.
    for (const auto& p : *players) {
        if (!p.is_object()) return std::nullopt;
        Player player;
        if (!str(p, "account", player.account) || !integer(p, "actor", player.actor) ||
            !integer(p, "hero", player.hero) || !integer(p, "rank", player.rank))
            return std::nullopt;
        r.players.push_back(std::move(player));
    }
    return r;
}

std::string BattleRecord::Seal(const SigningKey& key) const {
    const std::string data = ToJson();
    // Nested as a string, not an object, so parsing the envelope gives back the same bytes that
    // were signed.
    return nlohmann::json{{"data", data}, {"signature", key.Sign(kContext, data)}}.dump();
}

std::optional<BattleRecord> BattleRecord::Open(const TrustedKeys& keys, const std::string& sealed,
                                               Verdict& verdict) {
    // Set first, so each early return below reports Malformed unless it says otherwise.
    verdict = Verdict::Malformed;
    if (sealed.size() > kMaxSealedLength) return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(sealed, nullptr, false);
    if (!j.is_object() || !j.contains("data") || !j["data"].is_string() || !j.contains("signature") ||
        !j["signature"].is_string())
        return std::nullopt;
    const std::string& data = j["data"].get_ref<const std::string&>();
    if (!keys.Verify(kContext, data, j["signature"].get_ref<const std::string&>())) {
        verdict = Verdict::Forged;
        return std::nullopt;
    }
    // Signed data can still fail to parse; the verdict then stays Malformed, so Ok always comes
    // with a record.
    auto record = FromJson(data);
    if (record) verdict = Verdict::Ok;
    return record;
}

}  // namespace kestrel::trust
