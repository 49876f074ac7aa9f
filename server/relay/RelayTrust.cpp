/*
 * Decides who may enter or return to a room, and turns what happens there into signed results. An
 * accepted ticket leaves its account stored under the peer; OnEntered passes that account to the
 * room's referee, which is created on the first entry and lives until the room closes. OnRoomEvent
 * feeds the referee and sends whatever record its outcome calls for. Admission has to come before
 * entry, otherwise the referee is given an empty account.
 */
#include "server/relay/RelayTrust.h"

#include "platform/base/Log.h"
#include "server/trust/JoinTicket.h"

#include <fmt/format.h>
#include <sodium.h>

namespace kestrel::relay {

// Doubled braces are fmt's escape for literal ones. Arguments are matched by index, so a counter
// added in the middle means renumbering those after it.
std::string RelayTrust::Stats::ToJson() const {
    const auto& r = referee;
    return fmt::format(
        "{{\"ticketsAccepted\":{0},\"ticketsRefused\":{1},\"battles\":{2},\"battlesFinished\":{3},"
        "\"recordsSigned\":{4},\"ranksAccepted\":{5},\"ranksRefused\":{{\"notDead\":{6},\"twice\":{7},"
        "\"outOfOrder\":{8},\"unknown\":{9},\"notMaster\":{10}}},\"falseWinners\":{11},\"badPayloads\":{12}}"
        "}",
        ticketsAccepted, ticketsRefused, battles, battlesFinished, recordsSigned, r.ranksAccepted,
        r.ranksNotDead, r.ranksTwice, r.ranksOutOfOrder, r.ranksUnknown, r.ranksNotMaster, r.falseWinners,
        r.badPayloads);
}

RelayTrust::RelayTrust(Options options, RelayCore& core) : options_(std::move(options)), core_(core) {
    // sodium_init returns 1 when the library is already initialised, so just a negative result is
    // a failure. It has to run before NewBattleId draws random bytes.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    if (!options_.wallClockMs)
        options_.wallClockMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

// The separator keeps version and name apart: "1" with "23" and "12" with "3" would otherwise both
// give "123".
std::string RelayTrust::Key(const Room& room) {
    return room.appVersion + '\x1f' + room.name;
}

const BattleReferee* RelayTrust::Referee(const Room& room) const {
    auto it = referees_.find(Key(room));
    return it == referees_.end() ? nullptr : &it->second;
}

std::string RelayTrust::NewBattleId() const {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // 16 bytes become 32 hex digits, and sodium_bin2hex also writes a terminating zero, hence 33.
    // With the leading letter the id has 33 characters.
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string("b") + hex;
}

// An empty result admits the peer; other text is the reason for the refusal. A ticket that is
// absent or not a string goes to Verify as an empty one, so such requests take the same refusal
// path and are counted with the rest.
std::string RelayTrust::AdmitToRoom(PeerId peer, const Message& request) {
    if (!checksTickets()) return {};
    std::string ticket;
    if (const Value* v = request.Find(ParamKey::JoinTicket)) {
        if (const std::string* text = v->Get<std::string>()) ticket = *text;
    }
    // Verify is given whole seconds, while the clock counts milliseconds: 1999 becomes 1.
    const std::int64_t nowSeconds = options_.wallClockMs() / 1000;
    const trust::JoinTicket::Check check = trust::JoinTicket::Verify(options_.ticketKeys, ticket, nowSeconds);
    if (!check.ok()) {
        ++stats_.ticketsRefused;
        Log::Info("relay: peer {0} refused: {1}", peer, check.Explain());
        return check.Explain();
    }
    ++stats_.ticketsAccepted;
    accounts_[peer] = check.account;
    return {};
}

std::string RelayTrust::AdmitRejoin(PeerId peer, const Room& room, int actor, const Message& request) {
    if (!checksTickets()) return {};
    std::string ticket;
    if (const Value* v = request.Find(ParamKey::JoinTicket)) {
        if (const std::string* text = v->Get<std::string>()) ticket = *text;
    }
    const trust::JoinTicket::Check check =
        trust::JoinTicket::Verify(options_.ticketKeys, ticket, options_.wallClockMs() / 1000);
    std::string refusal;
    if (!check.ok()) {
        refusal = check.Explain();
    } else {
        const BattleReferee* referee = Referee(room);
        const std::string owner = referee ? referee->AccountOf(actor) : std::string();
        // An actor without a known account cannot be matched to a ticket, so an empty owner
        // refuses the rejoin just as a different account does. That also covers a room that has no
        // referee.
        if (owner.empty() || owner != check.account)
            refusal = fmt::format("the ticket's account is not the one actor {0} entered with", actor);
    }
    if (!refusal.empty()) {
        ++stats_.ticketsRefused;
        Log::Info("relay: rejoin of peer {0} as actor {1} refused: {2}", peer, actor, refusal);
        return refusal;
    }
    ++stats_.ticketsAccepted;
    accounts_[peer] = check.account;
    return {};
}

void RelayTrust::OnEntered(const Room& room, int actor, PeerId peer, const Properties& properties) {
    // try_emplace leaves an existing referee alone, so the battle id and start time from the first
    // entry stay for the life of the room; the values made for later entries are dropped.
    auto [it, created] = referees_.try_emplace(Key(room), room.name, NewBattleId(), options_.wallClockMs());
    int hero = 0;
    if (auto p = properties.find("HeroType"); p != properties.end()) {
        if (const std::uint8_t* b = p->second.Get<std::uint8_t>()) hero = *b;
    }
    auto account = accounts_.find(peer);
    it->second.MemberEntered(actor, account == accounts_.end() ? std::string() : account->second, hero);
}

void RelayTrust::OnLeft(const Room& room, int actor) {
    if (auto it = referees_.find(Key(room)); it != referees_.end()) it->second.MemberLeft(actor);
}

void RelayTrust::OnRoomClosed(const Room& room) {
    // A later room with the same version and name starts with a fresh referee and a new battle id.
    referees_.erase(Key(room));
}

void RelayTrust::OnRoomEvent(const Room& room, int sender, std::uint8_t code, const Value* data) {
    auto it = referees_.find(Key(room));
    if (it == referees_.end()) return;
    BattleReferee& referee = it->second;
    // Read before OnEvent runs, so that a battle is counted once, on the event that moves it from
    // not started to started.
    const bool wasStarted = referee.started();
    const BattleReferee::Outcome outcome =
        referee.OnEvent(sender, room.masterActor, code, data, options_.wallClockMs(), stats_.referee);
    if (!wasStarted && referee.started()) ++stats_.battles;
    // Finishing takes precedence: when one event both fixes a rank and ends the battle, that
    // player gets the final record along with everyone else, not two records.
    if (outcome.finished) {
        ++stats_.battlesFinished;
        std::vector<int> everyone;
        for (const auto& [actor, peer] : room.actors) everyone.push_back(actor);
        SendRecord(room, referee, everyone);
    } else if (outcome.rankedActor != 0) {
        const int actor = outcome.rankedActor;
        SendRecord(room, referee, std::span<const int>(&actor, 1));
    }
}

void RelayTrust::SendRecord(const Room& room, const BattleReferee& referee, std::span<const int> actors) {
    // Without a key the battle is still followed and counted; nothing is sealed or sent.
    if (!options_.recordKey) return;
    ++stats_.recordsSigned;
    Message m(OpCode::EventData);
    m.Set(ParamKey::EventCode, kRecordEvent)
        .Set(ParamKey::Sender, std::int32_t{0})
        .Set(ParamKey::Data, referee.Record(options_.wallClockMs()).Seal(*options_.recordKey));
    core_.SendToActors(room, actors, m);
}

}  // namespace kestrel::relay
