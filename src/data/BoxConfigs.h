#pragma once
#include "data/BoxData.h"
#include "data/GSBoxData.h"
#include "platform/base/Json.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace kestrel {

// The box table (content/boxes.json) and the three box slots of the account mirror.
struct BoxConfigs {
    static constexpr int kSlotCount = 3;

    std::vector<BoxData> boxDataArray;
    std::array<GSBoxData, kSlotCount> gsBoxDataArray{};
    std::map<int, BoxData> dicBoxData;

    // Throws ContentError naming the first inconsistent entry.
    void Validate(const std::string& file) const;

    void InitiateData();
    void OnInit();
    const BoxData* GetBoxData(int boxId) const;
    bool TryGetBoxData(int boxId, BoxData& out) const;
    GSBoxData GetGSBoxData(int slot) const;
    void SetGSBoxData(int slot, const GSBoxData& data);
    void NewGSBoxData(int slot);
    void AddGSBoxDataArray(const std::vector<GSBoxData>& records);
    // Some slot's countdown is running (started and not yet over).
    bool HasOpenBox(std::int64_t now) const;
};
KESTREL_RECORD(BoxConfigs, boxDataArray)

}  // namespace kestrel
