#pragma once
namespace kestrel {

// Restart jumps back to the start at each loop; Yoyo runs every other loop backwards.
enum class LoopType { Restart, Yoyo };

}  // namespace kestrel
