/*
 * Checks that signed join tickets and battle records are accepted only when a listed key signed
 * exactly those bytes for that purpose, and that a signing key survives a trip through its file.
 * The first two tests generate keys in memory, list one in a TrustedKeys set, leave the other out
 * and sign with both. The last works on real files in a temporary folder.
 */
#include "server/trust/BattleRecord.h"
#include "server/trust/JoinTicket.h"
#include "server/trust/SigningKey.h"
#include "server/trust/TrustedKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace kestrel::test {
namespace {

using trust::BattleRecord;
using trust::JoinTicket;
using trust::SigningKey;
using trust::TrustedKeys;

// EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns a
// value.
TrustedKeys Trusting(const SigningKey& key) {
    TrustedKeys keys;
    EXPECT_TRUE(keys.Add(key.PublicKeyBase64()));
    return keys;
}

TEST(JoinTicket, OnlyAnUnexpiredTicketOfATrustedKeyNamesItsAccount) {
    const SigningKey backend = SigningKey::Generate(), other = SigningKey::Generate();
    const TrustedKeys keys = Trusting(backend);
    const std::int64_t now = 1'700'000'000;
    // The ticket lasts 600 seconds and the end is exclusive: still good at now + 599, expired at
    // now + 600. The position of its first dot is also used to cut the u999 ticket below, which
    // fits because both ids have four characters and the other arguments are equal.
    const std::string good = JoinTicket::Issue(backend, "u123", now, 600);
    // The same payload claiming another account, with the original signature.
    const std::string swapped =
        JoinTicket::Issue(backend, "u999", now, 600).substr(0, good.find('.')) + good.substr(good.find('.'));
    struct Case {
        const char* what;
        std::string ticket;
        std::int64_t at;
        JoinTicket::Verdict verdict;
    } cases[] = {
        {"valid", good, now + 599, JoinTicket::Verdict::Ok},
        {"expired", good, now + 600, JoinTicket::Verdict::Expired},
        {"foreign key", JoinTicket::Issue(other, "u123", now, 600), now, JoinTicket::Verdict::Forged},
        {"account swapped", swapped, now, JoinTicket::Verdict::Forged},
        {"no signature", good.substr(0, good.find('.')), now, JoinTicket::Verdict::Malformed},
        {"empty", "", now, JoinTicket::Verdict::Missing},
        {"too long", std::string(JoinTicket::kMaxLength + 1, 'a') + ".b", now,
         JoinTicket::Verdict::Malformed},
    };
    for (const Case& c : cases) {
        const JoinTicket::Check check = JoinTicket::Verify(keys, c.ticket, c.at);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.ok() ? check.account : "", c.verdict == JoinTicket::Verdict::Ok ? "u123" : "")
            << c.what;
    }
}

BattleRecord Sample() {
    BattleRecord r;
    r.battleId = "b42";
    r.room = "arena";
    r.startedAt = 1000;
    r.endedAt = 91000;
    r.final = true;
    r.players = {{"u1", 1, 3, 1}, {"u2", 2, 5, 2}};
    return r;
}

TEST(BattleRecord, OpensOnlyExactlyAsTheTrustedRelaySignedIt) {
    const SigningKey relay = SigningKey::Generate(), other = SigningKey::Generate();
    const TrustedKeys keys = Trusting(relay);
    const std::string sealed = Sample().Seal(relay);
    BattleRecord::Verdict verdict;
    auto opened = BattleRecord::Open(keys, sealed, verdict);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, Sample());
    EXPECT_EQ(opened->ForAccount("u2")->rank, 2);
    EXPECT_EQ(opened->ForAccount(""), nullptr);

    // Any one byte of the signed data changed: the rank of u2 below, and every other position.
    nlohmann::json j = nlohmann::json::parse(sealed);
    const std::string data = j["data"];
    int opens = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::string altered = data;
        // Puts '1' in this position, or '2' where a '1' already stands, so the copy differs from
        // the original at each step: '7' becomes '1', '1' becomes '2'. The signature in j stays as
        // it was.
        altered[i] = altered[i] == '1' ? '2' : '1';
        nlohmann::json k = j;
        k["data"] = altered;
        opens += BattleRecord::Open(keys, k.dump(), verdict).has_value();
    }
    EXPECT_EQ(opens, 0);

    EXPECT_FALSE(BattleRecord::Open(keys, Sample().Seal(other), verdict));
    EXPECT_EQ(verdict, BattleRecord::Verdict::Forged);
    // A ticket signature over the same bytes is no record signature.
    nlohmann::json asTicket = {{"data", data}, {"signature", relay.Sign(JoinTicket::kContext, data)}};
    EXPECT_FALSE(BattleRecord::Open(keys, asTicket.dump(), verdict));
    // Data of the wrong JSON type is told apart from a bad signature: Malformed here, Forged
    // above.
    EXPECT_FALSE(BattleRecord::Open(keys, "{\"data\":1}", verdict));
    EXPECT_EQ(verdict, BattleRecord::Verdict::Malformed);
}

TEST(SigningKey, AKeyFileIsTheOwnersOnlyAndGivesTheSameKeyBack) {
    // The process id keeps test processes running at once out of each other's folder. Removing it
    // first matters because ids are reused, and a leftover relay.key would be loaded instead of
    // created.
    const auto dir = std::filesystem::temp_directory_path() / ("kestrel-trust-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "relay.key";
    const SigningKey made = SigningKey::LoadOrCreate(file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(SigningKey::LoadOrCreate(file).PublicKeyBase64(), made.PublicKeyBase64());
    // Equal signatures need a scheme that gives the same result for the same key, context and
    // data, with no random part.
    EXPECT_EQ(SigningKey::Load(file).Sign("c", "d"), made.Sign("c", "d"));
    std::ofstream(dir / "bad.key") << "not a key\n";
    EXPECT_THROW(SigningKey::Load(dir / "bad.key"), std::runtime_error);
    EXPECT_THROW(SigningKey::Load(dir / "missing.key"), std::runtime_error);

    TrustedKeys keys;
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before AddFile reads it. The # line adds no key, hence a size of 1.
    std::ofstream(dir / "trusted") << "# relays\n" << made.PublicKeyBase64() << "\n";
    keys.AddFile(dir / "trusted");
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_THROW(keys.AddList("AAAA"), std::invalid_argument);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrel::test
