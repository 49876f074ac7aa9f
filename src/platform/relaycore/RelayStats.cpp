/*
 * Prints the counters as one flat JSON object with a single format call.
 */
#include "platform/relaycore/RelayStats.h"

#include <fmt/format.h>

namespace kestrel::relay {

std::string RelayStats::ToJson() const {
    // Doubled braces print as single ones. Placeholders pick arguments by position, so both lists
    // must change together; {6} is drops(), the sum of {7}, {8} and {9}.
    return fmt::format(
        "{{\"peers\": {0}, \"rooms\": {1}, \"messagesIn\": {2}, \"bytesIn\": {3}, \"messagesOut\": {4}, "
        "\"bytesOut\": {5}, \"drops\": {6}, \"malformed\": {7}, \"oversized\": {8}, \"unknown\": {9}, "
        "\"timeouts\": {10}, \"errorsSent\": {11}, \"away\": {12}, \"rejoins\": {13}, \"rejoinsRefused\": "
        "{14}, \"framesOut\": {15}, \"framesIn\": {16}, \"updatesReplaced\": {17}, \"peersMoved\": {18}, "
        "\"updatesLate\": {19}, \"redirects\": {20}}}",
        peers, rooms, messagesIn, bytesIn, messagesOut, bytesOut, drops(), malformed, oversized, unknown,
        timeouts, errorsSent, away, rejoins, rejoinsRefused, framesOut, framesIn, updatesReplaced, peersMoved,
        updatesLate, redirects);
}

}  // namespace kestrel::relay
