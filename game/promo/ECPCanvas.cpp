// The cross-promotion panel: its layout, its single instance and the routine that loads the
// list once per panel and builds a row per game.
#include "game/promo/ECPCanvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/core/GUtil.h"
#include "game/core/RuntimePlatform.h"
#include "game/core/VersionInfo.h"
#include "game/promo/ECPCache.h"
#include "game/promo/ECPDef.h"
#include "game/promo/UIECPGameItem.h"
#include "game/ui/DialogFactory.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Above the start screen's canvases, below nothing the start scene shows.
constexpr int kCanvasSortOrder = 40;

// The one place that remembers the current panel, returned by reference so that Build can set it
// and Close and OnDestroy can clear it. Readers go through Get() and test for null.
engine::Handle<ECPCanvas>& Instance() {
    static engine::Handle<ECPCanvas> instance;
    return instance;
}

}  // namespace

// Builds the tree from the canvas down and leaves in the panel's handles the parts that Start and
// LoadRoutine use later. It neither hides the panel nor keeps it across scenes; GetInstance does
// both, so a panel should be obtained there.
ECPCanvas* ECPCanvas::Build() {
    engine::GameObject* root = ui::MakeCanvas("ECPCanvas", kCanvasSortOrder);
    auto* panel = root->AddComponent<ECPCanvas>();
    // The dimmer takes every pointer, so the screen under the panel does not react.
    ui::MakeDimmer(*root, "ECPDimmer");
    engine::GameObject* window =
        ui::MakeWindow(*root, "ECPPanel", {1040.0f, 660.0f}, Tr("Promo.Title"));
    // The panel outlives scenes, so its texts follow a change of language made meanwhile.
    if (engine::GameObject* title = ui::FindPath(*window, "ECPPanelTitleSlot/ECPPanelTitle")) {
        Localize(*title->GetComponent<engine::ui::Text>(), "Promo.Title");
    }

    engine::GameObject* closeSlot = engine::GameObject::Create("CloseBtnSlot", window);
    ui::Place(*closeSlot, {1.0f, 0.0f}, {140.0f, 56.0f}, {-20.0f, 20.0f});
    engine::ui::Button* close =
        ui::MakeButton(*closeSlot, "ECPCloseBtn", "", theme::kButtonQuiet, theme::kTextBody);
    engine::ui::RectOf(close->GetGameObject()).Stretch();
    // The button was made with an empty label; its text comes from here.
    Localize(*close->GetGameObject().GetComponentInChildren<engine::ui::Text>(), "Promo.Close");
    panel->CloseBtn = close;

    const engine::ui::ScrollView list =
        engine::ui::CreateScrollView(window, "ECPListView", {960.0f, 440.0f}, false, true);
    ui::Place(list.Scroll->GetGameObject(), {0.5f, 0.0f}, {960.0f, 440.0f}, {0.0f, 96.0f});
    engine::GameObject& content = list.Content->GetGameObject();
    content.SetName("ListViewContent");
    auto* grid = content.AddComponent<engine::ui::GridLayoutGroup>();
    grid->Constraint = engine::ui::GridConstraint::FixedColumnCount;
    // One column makes a vertical list. Rows start 150 + 12 = 162 apart, so the 440 high view
    // holds two whole rows and part of a third.
    grid->ConstraintCount = 1;
    grid->CellSize = {900.0f, 150.0f};
    grid->Spacing = {0.0f, 12.0f};
    grid->Padding = {30.0f, 6.0f, 30.0f, 6.0f};
    grid->FitContent = true;
    panel->ListViewContent = list.Content;
    panel->ItemTemplate = engine::Instantiate(UIECPGameItem::Template(), &content.GetTransform());

    engine::GameObject* tipSlot = engine::GameObject::Create("NextTipBtnSlot", window);
    ui::Place(*tipSlot, {0.5f, 1.0f}, {860.0f, 72.0f}, {0.0f, -28.0f});
    engine::ui::Button* tip =
        ui::MakeButton(*tipSlot, "ECPNextTipBtn", "", theme::kButtonSecondary, theme::kTextBody);
    engine::ui::RectOf(tip->GetGameObject()).Stretch();
    panel->NextTipBtn = tip;
    // The label is found by the button's name plus "Label", so renaming the button means changing
    // this too. The text set here stays when loading fails; a successful load replaces it with the
    // next issue's number.
    if (engine::Transform* label = tip->GetTransform().Find("ECPNextTipBtnLabel")) {
        panel->NextTipText = label->GetGameObject().GetComponent<engine::ui::Text>();
        Localize(*panel->NextTipText.Get(), "Promo.AboutUs");
    }

    Instance() = panel;
    // Hidden so that no unfilled row stands ahead of the games.
    if (engine::GameObject* item = panel->ItemTemplate.Get()) {
        item->SetActive(false);
    }
    return panel;
}

ECPCanvas* ECPCanvas::GetInstance() {
    if (ECPCanvas* panel = Instance().Get()) {
        return panel;
    }
    ECPCanvas* panel = Build();
    engine::DontDestroyOnLoad(&panel->GetGameObject());
    // Created hidden, so asking for the instance does not put the panel on screen; Show does that.
    panel->GetGameObject().SetActive(false);
    return panel;
}

bool ECPCanvas::HasInstance() {
    return Instance().Get() != nullptr;
}

void ECPCanvas::Show() {
    ECPCanvas* panel = GetInstance();
    panel->GetGameObject().SetActive(true);
    // Keys and the gamepad start on the way out.
    if (engine::ui::Button* close = panel->CloseBtn.Get()) {
        engine::ui::EventSystem::Current().SetSelectedObject(&close->GetGameObject(), true);
    }
}

void ECPCanvas::Hide() {
    // Only deactivates: the rows and the list stay for the next Show. As GetInstance builds a
    // panel when there is none, calling this without one leaves a hidden panel behind.
    GetInstance()->GetGameObject().SetActive(false);
}

void ECPCanvas::Close() {
    ECPCanvas* panel = Instance().Get();
    // Cleared before the destruction, so a GetInstance that follows at once builds a new panel and
    // does not hand out the one going away.
    Instance() = {};
    if (panel != nullptr) {
        engine::Destroy(&panel->GetGameObject());
    }
}

bool ECPCanvas::IsShown() {
    const ECPCanvas* panel = Instance().Get();
    return panel != nullptr && panel->GetGameObject().ActiveSelf();
}

void ECPCanvas::Start() {
    if (engine::ui::Button* close = CloseBtn.Get()) {
        close->OnClick.Add(this, &ECPCanvas::OnClickCloseBtn);
    }
    if (engine::ui::Button* tip = NextTipBtn.Get()) {
        tip->OnClick.Add(this, &ECPCanvas::OnClickNextTipBtn);
    }
    // Started here and not in Show, so hiding the panel and showing it again does not download the
    // list again.
    engine::StartCoroutine(*this, LoadRoutine());
}

void ECPCanvas::OnDestroy() {
    // Undoes what Start added. The handles are tested because a button may be gone before the
    // panel is.
    if (engine::ui::Button* close = CloseBtn.Get()) {
        close->OnClick.Remove(this, &ECPCanvas::OnClickCloseBtn);
    }
    if (engine::ui::Button* tip = NextTipBtn.Get()) {
        tip->OnClick.Remove(this, &ECPCanvas::OnClickNextTipBtn);
    }
    // After Close and a new Show, the instance may already be the next panel, which this one must
    // not clear.
    if (Instance().Get() == this) {
        Instance() = {};
    }
}

void ECPCanvas::OnClickNextTipBtn() {
    const std::string url = ECPDef::NextTipUrl(
        GUtil::GetChannelType(), GetRuntimePlatform() == RuntimePlatform::IPhonePlayer);
    if (url.empty()) {
        engine::Log().warn("ECP: no page set for the tip button");
        return;
    }
    engine::Application::OpenURL(url);
}

std::vector<UIECPGameItem*> ECPCanvas::Items() const {
    std::vector<UIECPGameItem*> items;
    for (const auto& item : _items) {
        // A destroyed row is left out, so the result can be shorter than `_items`.
        if (UIECPGameItem* row = item.Get()) {
            items.push_back(row);
        }
    }
    return items;
}

engine::Coroutine ECPCanvas::LoadRoutine() {
    co_await engine::NextFrame{};
    // A list that is already present skips the download, and the rows are built from it directly.
    if (!_data) {
        const std::string url = ECPDef::ListUrl();
        engine::net::HttpResponse answer;
        // Without an address no request is sent. The error text takes the same way through
        // ResolveECPGameList as the answer to a download.
        if (ECPDef::RootUrl().empty()) {
            answer.Error = "no web storage address set (ECPRootUrl)";
        } else {
            const auto download =
                StartECPDownload(ECPDef::Request(url, ECPDef::kListTimeoutMs, kECPListMaxBytes));
            // The frame's `download` keeps the answer alive; the condition only looks at it (GCC
            // 12 destroys captures of a co_await operand twice, so it captures nothing that owns).
            const ECPDownload* pending = download.get();
            co_await engine::WaitUntil{[pending] { return pending->Done; }};
            answer = download->Response;
        }
        _data = ResolveECPGameList(answer, url);
        co_await engine::NextFrame{};
    }
    // Looked up after the waits above, since the list object may have gone in the meantime.
    engine::GameObject* content =
        ListViewContent.Get() ? &ListViewContent.Get()->GetGameObject() : nullptr;
    if (_data && !_data->GameList.empty() && content != nullptr) {
        const int maxSeq = _data->GetMaxSeq();
        const std::string ownCode = VersionInfo::GetAppCode();
        // A copy: the loop waits frames, and the rows must not depend on `_data` staying put.
        const ECPGameList games = *_data;
        for (const ECPGameItemInfo& info : games.GameList) {
            engine::GameObject* row =
                engine::Instantiate(UIECPGameItem::Template(), &content->GetTransform());
            auto* item = row != nullptr ? row->GetComponent<UIECPGameItem>() : nullptr;
            // A row that cannot be built costs just that game; the loop goes on with the next.
            if (item == nullptr) {
                continue;
            }
            row->GetTransform().SetLocalScale(glm::vec3(1.0f));
            row->SetActive(true);
            item->RefreshUI(info);
            // Stored before the wait, so Items() already reports this row while later ones are
            // still to come.
            _items.emplace_back(item);
            // One row a frame spreads the work: a list of 20 games takes 20 frames instead of one
            // long one.
            co_await engine::NextFrame{};
            // The row may have been destroyed during the frame just waited, so it is checked
            // before its badges are touched.
            if (item->IsDestroying()) {
                continue;
            }
            // The running game's own row can show the update mark and does not get the "new"
            // badge. With version number 5 installed, a listed 6 turns the mark on and a listed 5
            // turns it off.
            if (info.Code == ownCode) {
                if (engine::GameObject* update = item->StateUpdateGo.Get()) {
                    update->SetActive(VersionInfo::GetAppVersionNum() < info.Version);
                }
            } else if (engine::GameObject* badge = item->StateNewGo.Get()) {
                // Compared with the highest Seq of the whole list: if that is 12, each other game
                // with Seq 12 gets the badge and one with 11 does not.
                badge->SetActive(info.Seq == maxSeq);
            }
        }
        if (engine::GameObject* tpl = ItemTemplate.Get()) {
            tpl->SetActive(false);
        }
        if (engine::ui::Text* tip = NextTipText.Get()) {
            // The number is captured by value because the text is formatted again when the
            // language changes, after this routine's locals are gone. A highest Seq of 12 gives
            // 13.
            Localize(*tip, [next = maxSeq + 1] {
                return Strings::Instance().Format("Promo.NextTip", next);
            });
        }
        co_await engine::EndOfFrame{};
        if (engine::ui::RectTransform* list = ListViewContent.Get()) {
            list->GetGameObject().SetActive(true);
        }
    } else {
        // Reached when neither the download nor the cache gave a game, or when the list object is
        // gone. The list area is then switched off instead of standing empty.
        engine::Log().error("ECP Get game-list.json Error !");
        co_await engine::NextFrame{};
        co_await engine::EndOfFrame{};
        if (engine::ui::RectTransform* list = ListViewContent.Get()) {
            list->GetGameObject().SetActive(false);
        }
    }
    // Set after success and failure alike, so Loaded() tells that the routine has finished and not
    // that there are rows.
    _loaded = true;
}

}  // namespace game
