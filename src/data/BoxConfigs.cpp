/*
 * Checks the box table, indexes it by id and keeps the state of the three account slots. OnInit
 * must run before lookups, since GetBoxData and HasOpenBox read dicBoxData and not the array. Slot
 * methods ignore an index outside 0..2, and reading such a slot gives a default record.
 */
#include "data/BoxConfigs.h"

#include "data/ContentError.h"

#include <fmt/format.h>

namespace kestrel {

void BoxConfigs::Validate(const std::string& file) const {
    if (boxDataArray.empty()) throw ContentError(file + ": boxDataArray is empty");
    for (std::size_t i = 0; i < boxDataArray.size(); ++i) {
        const BoxData& b = boxDataArray[i];
        std::string at = fmt::format("{0}: boxDataArray[{1}]", file, i);
        // Ids follow the position from 1, so the third entry must have boxId 3; this also rules
        // out duplicates.
        if (b.boxId != static_cast<int>(i) + 1) throw ContentError(fmt::format("{0}.boxId: must be {1}", at, i + 1));
        if (b.boxType != b.boxId) throw ContentError(at + ".boxType: must equal boxId");
        // Written as a negation so that NaN is refused as well.
        if (!(b.timeToOpen > 0)) throw ContentError(at + ".timeToOpen: must be above 0");
        if (b.gemToOpen < 0 || b.heroCardAmount < 0) throw ContentError(at + ": negative gemToOpen or heroCardAmount");
        if (b.coins.empty()) throw ContentError(at + ".coins: is empty");
        for (std::size_t k = 0; k < b.coins.size(); ++k) {
            const BoxCoin& c = b.coins[k];
            // League ids must run 1, 2, 3 without gaps, because BoxData reads a league's coins at
            // index leagueId - 1.
            if (c.leagueId != static_cast<int>(k) + 1)
                throw ContentError(fmt::format("{0}.coins[{1}].leagueId: must be {2}", at, k, k + 1));
            if (c.minCoin < 0 || c.maxCoin < c.minCoin)
                throw ContentError(fmt::format("{0}.coins[{1}]: needs 0 <= minCoin <= maxCoin", at, k));
        }
    }
}

void BoxConfigs::InitiateData() {
    for (GSBoxData& slot : gsBoxDataArray) {
        slot.boxId = 0;
        slot.countdown = 0;
    }
}

void BoxConfigs::OnInit() {
    dicBoxData.clear();
    // The map holds copies, so later edits to boxDataArray stay unseen until the next OnInit,
    // which also invalidates pointers returned by GetBoxData.
    for (const BoxData& b : boxDataArray) dicBoxData.emplace(b.boxId, b);  // the first record of an id wins
    for (int i = 0; i < kSlotCount; ++i) gsBoxDataArray[i] = GSBoxData{0, i, 0, false};
}

const BoxData* BoxConfigs::GetBoxData(int boxId) const {
    auto it = dicBoxData.find(boxId);
    return it == dicBoxData.end() ? nullptr : &it->second;
}

bool BoxConfigs::TryGetBoxData(int boxId, BoxData& out) const {
    const BoxData* b = GetBoxData(boxId);
    out = b ? *b : BoxData{};
    return b != nullptr;
}

GSBoxData BoxConfigs::GetGSBoxData(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return GSBoxData{};
    return gsBoxDataArray[slot];
}

void BoxConfigs::SetGSBoxData(int slot, const GSBoxData& data) {
    if (slot < 0 || slot >= kSlotCount) return;
    gsBoxDataArray[slot] = data;
}

void BoxConfigs::NewGSBoxData(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    gsBoxDataArray[slot].show = true;
}

void BoxConfigs::AddGSBoxDataArray(const std::vector<GSBoxData>& records) {
    for (const GSBoxData& r : records) {
        if (r.index < 0 || r.index >= kSlotCount) continue;
        // The record's own index picks the slot, not its place in the list, and the slot's show
        // flag is kept. When two records share an index, the later one wins.
        GSBoxData& slot = gsBoxDataArray[r.index];
        slot.boxId = r.boxId;
        slot.index = r.index;
        slot.countdown = r.countdown;
    }
}

bool BoxConfigs::HasOpenBox(std::int64_t now) const {
    for (const GSBoxData& slot : gsBoxDataArray) {
        if (slot.boxId == 0 || slot.countdown == 0) continue;
        const BoxData* b = GetBoxData(slot.boxId);
        // With timeToOpen 180, a countdown started at 1000 has 1000 + 10800 - 4600 = 7200 seconds
        // left at 4600, so it is running; at 11800 nothing is left and it no longer counts.
        if (b && b->GetOpenTime(slot.countdown, now) / 60.0 > 0) return true;
    }
    return false;
}

}  // namespace kestrel
