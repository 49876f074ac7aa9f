#pragma once
// Puts the shop into a lobby: the templates of ScreenShop and PopupMoreGems, and the world's
// IapPurchaser (made once, kept across scenes; it starts the store, which offers purchases an
// earlier run left unfinished).
namespace kestrel {

class IapPurchaser;
class UIManager;
class World;

IapPurchaser& AddShop(World& world, UIManager& manager);

}  // namespace kestrel
