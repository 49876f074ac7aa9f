#pragma once
// The two groups a player can switch off separately: sound effects and music.
namespace kestrel {

enum class AudioBus { Effects = 0, Music = 1 };

}  // namespace kestrel
