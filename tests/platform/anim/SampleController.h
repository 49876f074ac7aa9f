/*
 * Holds the JSON text that the animator tests load through AnimatorController::LoadText, and whose
 * lengths and durations their frame counts are built on.
 */
#pragma once
// A small hero-like controller: a base layer walking by "speed_move" with a victory pose,
// and a skill layer playing a 0.6 s bomb attack that returns to "Empty" at its end.
#include <string_view>

namespace kestrel::test {

// Base lists Walk first but names Idle as defaultState, while Skill names none and starts in
// Empty, its first state, so both ways of choosing a start state are covered. The two speed_move
// conditions share the threshold 0.1, so a value of exactly 0.1 fires neither. The cancle_skill
// transition gives no duration and therefore switches at once. Conditions without a mode are used
// for triggers only. Reordering the layers would break the index constants in the tests.
inline constexpr std::string_view kSampleController = R"({
  "name": "SampleHero",
  "parameters": [
    {"name": "speed_move", "type": "float"},
    {"name": "attacking_velocity", "type": "float", "defaultValue": 0.25},
    {"name": "grounded", "type": "bool", "defaultValue": true},
    {"name": "attack_bomb", "type": "trigger"},
    {"name": "cancle_skill", "type": "trigger"},
    {"name": "victory", "type": "trigger"}
  ],
  "layers": [
    {
      "name": "Base",
      "defaultState": "Idle",
      "states": [
        {"name": "Walk", "length": 0.8, "loop": true},
        {"name": "Idle", "length": 1.0, "loop": true},
        {"name": "Victory", "length": 1.5}
      ],
      "transitions": [
        {"from": "Idle", "to": "Walk", "duration": 0.1,
         "conditions": [{"parameter": "speed_move", "mode": "greater", "threshold": 0.1}]},
        {"from": "Walk", "to": "Idle", "duration": 0.1,
         "conditions": [{"parameter": "speed_move", "mode": "less", "threshold": 0.1}]},
        {"anyState": true, "to": "Victory", "duration": 0.2,
         "conditions": [{"parameter": "victory"}, {"parameter": "grounded", "mode": "if"}]}
      ]
    },
    {
      "name": "Skill",
      "states": [
        {"name": "Empty", "length": 1.0, "loop": true},
        {"name": "BT_Attack_Bomb", "length": 0.6}
      ],
      "transitions": [
        {"from": "Empty", "to": "BT_Attack_Bomb", "duration": 0.1,
         "conditions": [{"parameter": "attack_bomb", "mode": "if"}]},
        {"from": "BT_Attack_Bomb", "to": "Empty", "exitTime": 1, "duration": 0.1},
        {"anyState": true, "to": "Empty", "conditions": [{"parameter": "cancle_skill"}]}
      ]
    }
  ]
})";

}  // namespace kestrel::test
