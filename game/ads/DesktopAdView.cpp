// Placeholder "video" of the desktop ad network.
#include "game/ads/DesktopAdView.h"

#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/DesktopAdNetwork.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds and runs the full-screen placeholder. Open fills in the view's state, then lays out the
// widgets; from there Update advances the clock each frame and Refresh copies the state onto the
// widgets. When the countdown runs out, Update tells the network once, then polls the shared
// atomic flag before it wakes the close button. Close, Skip and a destroy from outside all meet at
// _finished, which limits a view to one closing report. The network is held weakly and the widgets
// by handles, so each is looked up again before use.
constexpr glm::vec4 kBackdrop{0.02f, 0.02f, 0.04f, 0.96f};
constexpr glm::vec4 kBarTrack{1.0f, 1.0f, 1.0f, 0.18f};

// A slow walk around the colour wheel, so the placeholder visibly "plays".
glm::vec4 VideoColor(float seconds) {
    // At 0.6 radians per second a full turn takes about 10.5 seconds. The shifts of 2.1 and 4.2
    // set the three channels roughly a third of a turn apart; red and green swing between 0.10 and
    // 0.60, blue between 0.20 and 0.70.
    const float t = seconds * 0.6f;
    return {0.35f + 0.25f * std::sin(t), 0.35f + 0.25f * std::sin(t + 2.1f),
            0.45f + 0.25f * std::sin(t + 4.2f), 1.0f};
}

struct SlotPlace {
    glm::vec2 Anchor;
    glm::vec2 Size;
    glm::vec2 Offset;
};

// A button in a placed slot, whose click runs `action` on the view while it lives.
engine::ui::Button* SlotButton(engine::GameObject& canvas, DesktopAdView* view, const char* name,
                               const char* textId, glm::vec4 color, float fontSize,
                               const SlotPlace& place, void (DesktopAdView::*action)()) {
    engine::GameObject* slot = engine::GameObject::Create(std::string(name) + "Slot", &canvas);
    ui::Place(*slot, place.Anchor, place.Size, place.Offset);
    engine::ui::Button* button = ui::MakeButton(*slot, name, Tr(textId), color, fontSize);
    engine::ui::RectOf(button->GetGameObject()).Stretch();
    // The click holds a handle, not the raw pointer, so a click that outlives the view finds
    // nothing and does nothing.
    const engine::Handle<DesktopAdView> self(view);
    button->OnClick.Add(view, [self, action] {
        if (DesktopAdView* v = self.Get()) {
            (v->*action)();
        }
    });
    return button;
}

}  // namespace

DesktopAdView* DesktopAdView::Open(std::weak_ptr<DesktopAdNetwork> network, Kind kind,
                                   float countdownSeconds,
                                   std::shared_ptr<std::atomic<bool>> rewardGranted) {
    engine::GameObject* canvas = ui::MakeCanvas(DesktopAdNetwork::kCanvasName, kSortOrder);
    // A scene load while the ad plays must not cut the showing short.
    engine::DontDestroyOnLoad(canvas);
    auto* view = canvas->AddComponent<DesktopAdView>();
    view->_network = std::move(network);
    view->_kind = kind;
    // A negative countdown becomes 0, and a rewarded video of 0 seconds reports its end on the
    // first Update. An interstitial always gets 0, which Refresh draws as a full bar.
    view->_duration = kind == Kind::RewardedVideo ? std::max(0.0f, countdownSeconds) : 0.0f;
    view->_remaining = view->_duration;
    view->_rewardGranted = std::move(rewardGranted);

    // The backdrop takes every pointer, so nothing under the ad reacts.
    ui::MakePanel(*canvas, "DesktopAdBackdrop", kBackdrop, 0.0f, false);

    engine::GameObject* title = engine::GameObject::Create("DesktopAdTitle", canvas);
    ui::Place(*title, {0.5f, 0.0f}, {900.0f, 60.0f}, {0.0f, 24.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kMasterYellow;
    ui::MakeLabel(*title, "DesktopAdTitleText",
                  Tr(kind == Kind::RewardedVideo ? "Ad.Title" : "Ad.InterstitialTitle"),
                  titleStyle);

    engine::GameObject* video = engine::GameObject::Create(kVideoName, canvas);
    ui::Place(*video, {0.5f, 0.5f}, {880.0f, 440.0f}, {0.0f, -10.0f});
    view->_video =
        ui::MakePanel(*video, "DesktopAdVideoImage", VideoColor(0.0f), theme::kPanelRadius, true);
    ui::LabelStyle videoStyle;
    videoStyle.Size = theme::kTextTitle;
    videoStyle.Wrap = true;
    ui::MakeLabel(*video, "DesktopAdVideoText", Tr("Ad.Placeholder"), videoStyle);
    // Tapping the "video" is the advertisement's own click.
    auto* videoButton = video->AddComponent<engine::ui::Button>();
    const engine::Handle<DesktopAdView> self(view);
    videoButton->OnClick.Add(view, [self] {
        if (DesktopAdView* v = self.Get()) {
            v->ClickVideo();
        }
    });

    engine::GameObject* track = engine::GameObject::Create("DesktopAdBarTrack", canvas);
    ui::Place(*track, {0.5f, 1.0f}, {880.0f, 14.0f}, {0.0f, -132.0f});
    ui::MakePanel(*track, "DesktopAdBarTrackImage", kBarTrack, 7.0f, false);
    view->_bar = ui::MakePanel(*track, "DesktopAdBar", theme::kButtonPrimary, 7.0f, false);
    view->_bar->Fill = engine::ui::FillMethod::Horizontal;
    view->_bar->FillAmount = 0.0f;

    engine::GameObject* countdown = engine::GameObject::Create("DesktopAdCountdown", canvas);
    ui::Place(*countdown, {0.5f, 1.0f}, {880.0f, 40.0f}, {0.0f, -86.0f});
    ui::LabelStyle countdownStyle;
    countdownStyle.Size = theme::kTextBody;
    view->_countdown = ui::MakeLabel(*countdown, "DesktopAdCountdownText", "", countdownStyle);

    view->_closeBtn = SlotButton(
        *canvas, view, kCloseButtonName, "Ad.Close", theme::kButtonPrimary, theme::kTextButton,
        {{1.0f, 0.0f}, {180.0f, 64.0f}, {-24.0f, 24.0f}}, &DesktopAdView::Close);
    // Until the close wakes, its place shows the seconds left; the button itself is away, so
    // nothing (a player or a script waiting for it) can press it early.
    engine::GameObject* wait = engine::GameObject::Create("DesktopAdCloseWait", canvas);
    // Same anchor and offset as the close button, so the badge and the button trade places in one
    // corner.
    ui::Place(*wait, {1.0f, 0.0f}, {64.0f, 64.0f}, {-24.0f, 24.0f});
    ui::MakePanel(*wait, "DesktopAdCloseWaitBg", theme::kButtonQuiet, 32.0f, false);
    ui::LabelStyle waitStyle;
    waitStyle.Size = theme::kTextButton;
    view->_closeWait = ui::MakeLabel(*wait, "DesktopAdCloseWaitText", "", waitStyle);
    view->_closeWaitGo = wait;
    view->_skipBtn =
        SlotButton(*canvas, view, kSkipButtonName, "Ad.Skip", theme::kButtonQuiet, theme::kTextBody,
                   {{0.5f, 1.0f}, {320.0f, 56.0f}, {0.0f, -20.0f}}, &DesktopAdView::Skip);

    // Keys and the gamepad start on the way out that exists now.
    engine::ui::EventSystem::Current().SetSelectedObject(&view->_skipBtn->GetGameObject(), false);
    // Fills the texts created empty above and hides whichever buttons do not apply yet, without
    // waiting for the first Update.
    view->Refresh();
    return view;
}

// Once this turns true it stays true, because _closeWoken is never cleared. Refresh relies on it
// to choose between the close button and the pair of skip button and waiting badge.
bool DesktopAdView::CanClose() const {
    return _kind == Kind::Interstitial || _closeWoken;
}

void DesktopAdView::Update() {
    if (_finished) {
        return;
    }
    // Unscaled time keeps the countdown running while the game is frozen at time scale 0.
    const float dt = engine::Engine::Get().GetTime().UnscaledDeltaTime;
    _elapsed += dt;
    // Stops at exactly 0: with 0.01 left and a frame of 0.016 the result is 0, not a negative rest
    // that would reach the texts.
    _remaining = std::max(0.0f, _remaining - dt);
    if (_kind == Kind::RewardedVideo && _remaining <= 0.0f && !_countdownReported) {
        // Set before the call, so the countdown is reported a single time even though _remaining
        // stays at 0 in later frames.
        _countdownReported = true;
        if (auto network = _network.lock()) {
            network->OnCountdownOver();
        }
    }
    // The close button wakes only once the reward was reported, so the close can never
    // reach the game before the reward does.
    if (_countdownReported && !_closeWoken && _rewardGranted && _rewardGranted->load()) {
        // The worker sets the flag at a moment of its own, so this may happen several frames after
        // the countdown ended. Without a flag the button never wakes and Skip remains the way out.
        _closeWoken = true;
        // Skip may still hold the selection and is hidden by the Refresh below, so keys and
        // gamepad are moved to the close button.
        if (engine::ui::Button* close = _closeBtn.Get()) {
            engine::ui::EventSystem::Current().SetSelectedObject(&close->GetGameObject(), true);
        }
    }
    Refresh();
}

void DesktopAdView::Refresh() {
    if (engine::ui::Image* video = _video.Get()) {
        video->Color = VideoColor(_elapsed);
    }
    if (engine::ui::Image* bar = _bar.Get()) {
        // With a duration of 5 and 2 seconds left the bar stands at 1 - 2/5 = 0.6. A duration of 0
        // skips the division.
        bar->FillAmount =
            _duration > 0.0f ? std::clamp(1.0f - _remaining / _duration, 0.0f, 1.0f) : 1.0f;
    }
    if (engine::ui::Text* text = _countdown.Get()) {
        if (_kind == Kind::Interstitial) {
            text->Content = Tr("Ad.InterstitialHint");
        } else if (_closeWoken) {
            text->Content = Tr("Ad.RewardEarned");
        } else {
            // Rounds up, so 4.2 seconds left reads 5. The small subtraction absorbs float residue:
            // 3.00005 would otherwise read 4 instead of 3.
            text->Content = Strings::Instance().Format(
                "Ad.Countdown", static_cast<int>(std::ceil(_remaining - 1e-4f)));
        }
    }
    if (engine::ui::Button* close = _closeBtn.Get()) {
        close->GetGameObject().SetActive(CanClose());
    }
    if (engine::GameObject* waitGo = _closeWaitGo.Get()) {
        waitGo->SetActive(!CanClose());
    }
    if (engine::ui::Text* wait = _closeWait.Get()) {
        // Past the countdown but before the grant arrived: nothing left to count.
        const int seconds = static_cast<int>(std::ceil(_remaining - 1e-4f));
        wait->Content = seconds > 0 ? std::to_string(seconds) : "...";
    }
    if (engine::ui::Button* skip = _skipBtn.Get()) {
        skip->GetGameObject().SetActive(!CanClose());
    }
}

void DesktopAdView::Close() {
    if (!CanClose()) {
        return;
    }
    Finish();
}

// On an ad that can already be closed this equals Close; otherwise it ends the showing early.
// Either way the network gets the same OnViewClosed, with no word on which button was used.
void DesktopAdView::Skip() {
    if (CanClose()) {
        Close();
        return;
    }
    Finish();
}

// A click is only reported; the ad stays open. Clicks after the view finished are dropped.
void DesktopAdView::ClickVideo() {
    if (auto network = _network.lock(); network && !_finished) {
        network->OnVideoClicked();
    }
}

void DesktopAdView::Finish() {
    if (_finished) {
        return;
    }
    // Must precede both the report and the destroy: OnDestroy checks this flag and would otherwise
    // report the closing a second time.
    _finished = true;
    if (auto network = _network.lock()) {
        network->OnViewClosed();
    }
    engine::Destroy(&GetGameObject());
}

void DesktopAdView::OnDestroy() {
    // Taken down from outside (shutdown, a stray destroy): the showing still closes, unpaid.
    if (!_finished) {
        _finished = true;
        // While the network itself is being destroyed, lock() returns null, so a view taken down
        // by it does not call back into it.
        if (auto network = _network.lock()) {
            network->OnViewClosed();
        }
    }
}

}  // namespace game
