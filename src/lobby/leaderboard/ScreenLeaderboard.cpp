/*
 * Shows a trophy ranking in a recycled list and keeps that list in step with downloads that may
 * arrive late, out of order or not at all. Selecting a ranking first shows the entries already
 * stored for it, then Download asks the store for new ones, and Loaded refreshes the list. The
 * list pulls its rows itself: its reload callback turns an index into an entry with EntryAt and
 * passes it to the row's Load. request_, isReload, deadline_ and loaded_ together describe the one
 * download that still counts; an answer with an older number is ignored.
 */
#include "lobby/leaderboard/ScreenLeaderboard.h"

#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/ui/UIKit.h"
#include "lobby/framework/UIManager.h"
#include "lobby/leaderboard/ScreenLeaderboardConfigs.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace kestrel {

namespace {
constexpr Color kTab{0.2f, 0.28f, 0.48f, 1};
constexpr Color kSelectedBack{0.3215686f, 0.6901961f, 0.9764706f, 1};
constexpr Color kRow{0.12f, 0.16f, 0.28f, 0.9f};
constexpr Color kOwnRow{0.55f, 0.4f, 0.1f, 0.95f};
constexpr Color kGold{1, 0.85f, 0.3f, 1};

}  // namespace

std::string LeaderboardName(const std::string& userName) {
    // The name labels draw plain text (rich text off), so markup typed into a name shows as typed.
    return userName;
}

// What the row draws sits under one child with a canvas group, so Load can blank the row while the
// list keeps its slot. Rank and TrophyRank share the same rectangle; Load switches on one of the
// two.
UITrophiesLeaderboardItem& UITrophiesLeaderboardItem::Build(RectTransform& content) {
    using namespace UIKit;
    RectTransform& row = content.CreateChild("Item");
    RectTransform& shown = Stretch(row, "Visible", 4);
    shown.gameObject().AddComponent<CanvasGroup>();
    Image& background = AddImage(shown, kRow);
    Text& rank = AddText(Child(shown, "Rank", {0, 0.5f}, {16, 0}, {80, 60}), "", 30);
    RectTransform& top = Child(shown, "TrophyRank", {0, 0.5f}, {16, 0}, {80, 60});
    Image& trophy = AddImage(top, kGold, "lobby/trophy", false);
    trophy.preserveAspect = true;
    Text& topRank = AddText(Stretch(top, "Text"), "", 26, Color::Black());
    Text& name = AddText(Child(shown, "PlayerName", {0, 0.5f}, {120, 10}, {420, 40}), "", 30);
    name.alignment = Text::Alignment::MiddleLeft;
    name.richText = false;  // names are drawn as typed (see LeaderboardName)
    Text& member = AddText(Child(shown, "ClanMember", {0, 0.5f}, {120, -20}, {200, 24}), "", 18,
                           Color{0.7f, 0.75f, 0.85f, 1});
    member.alignment = Text::Alignment::MiddleLeft;
    member.richText = false;
    Text& clan = AddText(Child(shown, "ClanName", {0, 0.5f}, {330, -20}, {200, 24}), "", 18,
                         Color{0.7f, 0.75f, 0.85f, 1});
    clan.alignment = Text::Alignment::MiddleLeft;
    Image& nation =
        AddImage(Child(shown, "NationIcon", {0, 0.5f}, {560, 0}, {40, 30}), Color::Clear(), "", false);
    Text& nationText = AddText(Child(shown, "Nation", {0, 0.5f}, {600, 0}, {100, 40}), "", 26);
    nationText.richText = false;
    Image& trophiesIcon =
        AddImage(Child(shown, "TrophiesIcon", {1, 0.5f}, {-180, 0}, {36, 36}), kGold, "lobby/trophy", false);
    Text& trophies = AddText(Child(shown, "Trophies", {1, 0.5f}, {-20, 0}, {150, 40}), "", 30, kGold);
    trophies.alignment = Text::Alignment::MiddleRight;
    RectTransform& own = Child(shown, "Own", {1, 0.5f}, {-240, 0}, {90, 40});
    AddImage(own, kGold, "", false);
    AddText(Stretch(own, "Text"), "YOU", 24, Color::Black());

    UITrophiesLeaderboardItem& item = row.gameObject().AddComponent<UITrophiesLeaderboardItem>();
    item.tmpRank = rank;
    item.trophyRankUI = top;
    item.imgTrophy = trophy;
    item.tmpTrophyRank = topRank;
    item.tmpPlayerName = name;
    item.tmpClanMember = member;
    item.tmpClanName = clan;
    item.imgNation = nation;
    item.tmpNation = nationText;
    item.imgTrophies = trophiesIcon;
    item.tmpTrophies = trophies;
    item.imgBackground = background;
    item.visibility = shown;
    item.ownMark = own;
    return item;
}

// Rows are recycled, so for a found entry the texts, colours and active states are set again, on
// as well as off, or the previous entry's would remain. Without an entry it stops after hiding the
// row: the old texts stay in the labels, unseen, while hasData, isOwn and gsData are reset.
void UITrophiesLeaderboardItem::Load(bool found, const GSLeaderboardData& entry, bool own,
                                     const ScreenLeaderboardConfigs& configs) {
    hasData = found;
    gsData = found ? entry : GSLeaderboardData{};
    isOwn = found && own;
    // Without an entry the row is invisible and lets pointers through.
    if (CanvasGroup* group = visibility ? visibility->gameObject().GetComponent<CanvasGroup>() : nullptr) {
        group->SetAlpha(found ? 1.0f : 0.0f);
        group->blocksRaycasts = found;
    }
    if (!found) return;
    // Ranks 1 to 3 get the trophy with the number on it, others the plain number: rank 3 turns
    // TrophyRank on and Rank off, rank 4 the reverse.
    const bool top = entry.rank >= 1 && entry.rank <= 3;
    if (tmpRank) {
        tmpRank->SetText(fmt::format("{0}", entry.rank));
        tmpRank->gameObject().SetActive(!top);
    }
    if (trophyRankUI) trophyRankUI->gameObject().SetActive(top);
    if (top && imgTrophy) imgTrophy->sprite = configs.GetTrophiesIcon(entry.rank);
    if (top && tmpTrophyRank) tmpTrophyRank->SetText(fmt::format("{0}", entry.rank));
    if (tmpPlayerName) tmpPlayerName->SetText(LeaderboardName(entry.userName));
    if (tmpClanMember) tmpClanMember->SetText(LeaderboardName(entry.userName));
    if (tmpClanName) tmpClanName->SetText("NO CLAN");
    if (imgNation) imgNation->sprite = configs.GetNationIcon(entry.country);
    if (tmpNation) tmpNation->SetText(entry.country);
    if (imgTrophies) imgTrophies->sprite = configs.GetTrophiesIcon(0);
    if (tmpTrophies) tmpTrophies->SetText(fmt::format("{0}", entry.trophies));
    if (imgBackground) imgBackground->SetColor(isOwn ? kOwnRow : kRow);
    if (ownMark) ownMark->gameObject().SetActive(isOwn);
}

ScreenLeaderboard& ScreenLeaderboard::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "ScreenLeaderboard");
    AddImage(root, Color{0.1f, 0.13f, 0.24f, 1});
    Button& back = AddButton(Child(root, "BtnBack", {0, 1}, {20, -80}, {140, 60}), "< Back", kTab, 28);
    AddText(Child(root, "Title", {0, 1}, {180, -80}, {400, 60}), "LEADERBOARD", 40).alignment =
        Text::Alignment::MiddleLeft;
    Button& global =
        AddButton(Child(root, "BtnGlobal", {0.5f, 1}, {-120, -150}, {220, 60}), "GLOBAL", kTab, 26);
    Button& local =
        AddButton(Child(root, "BtnLocal", {0.5f, 1}, {120, -150}, {220, 60}), "COUNTRY", kTab, 26);
    RectTransform& viewport = Child(root, "List", {0.5f, 0}, {0, 16}, {1000, 480});
    AddImage(viewport, Color{0.06f, 0.08f, 0.14f, 0.85f});
    ScrollView& list = ScrollView::Build(viewport, ScrollView::Axis::Vertical, kRowHeight);
    Text& status = AddText(Child(root, "Status", {0.5f, 0}, {0, 260}, {800, 50}), "", 28);

    ScreenLeaderboard& screen = root.gameObject().AddComponent<ScreenLeaderboard>();
    screen.btnBack = back;
    screen.btnGlobal = global;
    screen.btnLocal = local;
    screen.tmpGlobal = global.gameObject().GetComponentInChildren<Text>();
    screen.tmpLocal = local.gameObject().GetComponentInChildren<Text>();
    screen.bgGlobal = global.gameObject().GetComponent<Image>();
    screen.bgLocal = local.gameObject().GetComponent<Image>();
    screen.tmpStatus = status;
    screen.list = list;
    Ref<ScreenLeaderboard> self(&screen);
    list.createItem = [](RectTransform& content) -> RectTransform& {
        return RectTransform::Of(UITrophiesLeaderboardItem::Build(content).gameObject());
    };
    list.reloadItem = [self](RectTransform& row, int index) {
        auto* item = row.gameObject().GetComponent<UITrophiesLeaderboardItem>();
        if (!self || !item) return;
        GSLeaderboardData entry;
        const bool found = self->EntryAt(index, entry);
        const std::string own = self->OwnUserId();
        // Before sign-in the own id is empty; the test for that keeps an entry with an empty id
        // from being marked as the player's.
        item->Load(found, entry, found && !own.empty() && entry.userId == own, *self->configs());
    };
    back.onClick.Add([self] {
        if (self) self->ShowScreenHome();
    });
    global.onClick.Add([self] {
        if (self) self->ShowGlobal();
    });
    local.onClick.Add([self] {
        if (self) self->ShowLocal();
    });
    // Comes last because it sets the list's item count, which relies on both list callbacks, and
    // colours the tabs stored above. It does not download; OnShow does.
    screen.Select(true);
    return screen;
}

void ScreenLeaderboard::AddTemplates(UIManager& manager) {
    manager.AddScreenTemplate<ScreenLeaderboard>(
        [](RectTransform& container) -> ScreenLeaderboard& { return ScreenLeaderboard::Build(container); });
}

// Finds the store on first use and then keeps that one. A mirror without a store is given the new
// one, so whoever reads the mirror shares its rankings; without a mirror the screen holds it
// alone.
const std::shared_ptr<ScreenLeaderboardConfigs>& ScreenLeaderboard::configs() {
    if (!configs_) {
        UIDataMgr* mirror = UIDataMgr::Of(world());
        if (mirror && mirror->screenLeaderboardConfigs) {
            configs_ = mirror->screenLeaderboardConfigs.shared();
        } else {
            configs_ = std::make_shared<ScreenLeaderboardConfigs>();
            if (mirror) mirror->screenLeaderboardConfigs.Set(configs_);
        }
    }
    return configs_;
}

// The store is looked up by rank, which starts at 1, so list index 0 asks for rank 1 and index 9
// for rank 10. A rank the store lacks gives false, and with it an invisible row.
bool ScreenLeaderboard::EntryAt(int index, GSLeaderboardData& out) {
    const auto& store = configs();
    if (IsGlobal) return store->TryGetGlobalLeaderboard(index + 1, out);
    if (IsLocal) return store->TryGetLocalLeaderboard(index + 1, out);
    out = GSLeaderboardData{};
    return false;
}

std::string ScreenLeaderboard::OwnUserId() const {
    GameServerMgr* session = GameServerMgr::Of(world());
    return session ? session->localUserId : std::string();
}

std::string ScreenLeaderboard::OwnCountry() const {
    UIDataMgr* mirror = UIDataMgr::Of(world());
    return mirror && mirror->userData ? mirror->userData->country : std::string();
}

void ScreenLeaderboard::OnShow() {
    ScreenBase::OnShow();
    if (IsGlobal)
        ShowGlobal();
    else
        ShowLocal();
}

void ScreenLeaderboard::OnHide() {
    ScreenBase::OnHide();
}

void ScreenLeaderboard::ShowScreenHome() {
    if (UIManager* m = manager.get()) {
        m->ShowPerspectiveCamera();
        m->ShowScreen("ScreenHome");
    }
}

// The flags change first because setting the item count can make the list ask EntryAt for rows,
// and EntryAt picks the ranking by them.
void ScreenLeaderboard::Select(bool global) {
    IsGlobal = global;
    IsLocal = !global;
    const Color yellow = Color::Yellow(), white = Color::White();
    if (tmpGlobal) tmpGlobal->SetColor(global ? yellow : white);
    if (tmpLocal) tmpLocal->SetColor(global ? white : yellow);
    if (bgGlobal) bgGlobal->SetColor(global ? kSelectedBack : Color::Black());
    if (bgLocal) bgLocal->SetColor(global ? Color::Black() : kSelectedBack);
    // The selected tab is disabled, so pressing it again cannot start the same download anew.
    if (btnGlobal) btnGlobal->interactable = !global;
    if (btnLocal) btnLocal->interactable = global;
    // The other ranking's rows go until the download arrives.
    if (list)
        list->SetItemCount(global ? configs()->GetGlobalLeaderboardCount()
                                  : configs()->GetLocalLeaderboardCount());
}

void ScreenLeaderboard::ShowGlobal(std::function<void(int)> loaded) {
    Select(true);
    Download(true, std::move(loaded));
}

// Without a country there is nothing to ask for, so this ends in a finished state at once: raising
// request_ makes an answer still on its way fail the check in Loaded, and the caller gets 0
// instead of the -1 of a failure.
void ScreenLeaderboard::ShowLocal(std::function<void(int)> loaded) {
    Select(false);
    if (OwnCountry().empty()) {
        isReload = false;
        loaded_ = nullptr;
        ++request_;
        if (tmpStatus) tmpStatus->SetText("No country is set for this account");
        if (list) list->SetItemCount(0);
        if (loaded) loaded(0);
        return;
    }
    Download(false, std::move(loaded));
}

// Starts the one download that counts from now on. The number, deadline and callback are set
// before the store is asked, so Loaded finds them ready even if the answer comes during the call.
// If the store finds no server interface it returns without calling back, and then Update ends the
// wait.
void ScreenLeaderboard::Download(bool global, std::function<void(int)> loaded) {
    // A newer download supersedes the one on its way: that one's caller hears it failed.
    if (auto previous = std::move(loaded_)) previous(-1);
    const int request = ++request_;
    isReload = true;
    deadline_ = world().time().time + kDownloadTimeout;
    loaded_ = std::move(loaded);
    if (tmpStatus) tmpStatus->SetText("Loading...");
    ScreenLeaderboardConfigs::Loaded arrived = [self = Ref<ScreenLeaderboard>(this), request,
                                                global](int count) {
        if (ScreenLeaderboard* screen = self.get()) screen->Loaded(request, global, count);
    };
    if (global)
        configs()->ReloadGlobalLeaderboard(world(), std::move(arrived));
    else
        configs()->ReloadLocalLeaderboard(world(), OwnCountry(), std::move(arrived));
}

// The store has already taken in the rows when this runs, even for an answer that is turned away
// here. If GLOBAL starts request 5 and COUNTRY then starts 6, the answer to 5 fails the first
// test, so the list, the status and the waiting callback are left alone.
void ScreenLeaderboard::Loaded(int request, bool global, int count) {
    if (request != request_ || global != IsGlobal) return;
    isReload = false;
    if (tmpStatus) tmpStatus->SetText(count == 0 ? "Nobody is ranked yet" : "");
    if (list) list->SetItemCount(count);
    // Moved into a local first: the callback may start another download, which assigns loaded_
    // while this function is still running.
    if (auto loaded = std::move(loaded_)) loaded(count);
}

// Ends a download whose deadline has passed; it does nothing while none is on its way. Raising
// request_ turns away an answer that comes after the failure was reported. The list is not
// touched, so the entries shown by Select stay.
void ScreenLeaderboard::Update() {
    if (!isReload || world().time().time < deadline_) return;
    isReload = false;
    ++request_;
    if (tmpStatus) tmpStatus->SetText("The ranking could not be loaded");
    if (auto loaded = std::move(loaded_)) loaded(-1);
}

}  // namespace kestrel
