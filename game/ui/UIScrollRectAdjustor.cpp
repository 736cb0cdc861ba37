// Scroll snapping: the snap positions 0, -offset, -2 offset, ... down to the measured left end.
#include "game/ui/UIScrollRectAdjustor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace game {

void UIScrollRectAdjustor::Init() {
    _minX = 0.0f;
    auto* scroll = GetGameObject().GetComponent<engine::ui::ScrollRect>();
    _scrollRect = scroll;
    _contentRectTrans = scroll != nullptr ? scroll->Content.Get() : nullptr;
    const engine::ui::RectTransform* content = _contentRectTrans.Get();
    const auto* grid = content != nullptr
                           ? content->GetGameObject().GetComponent<engine::ui::GridLayoutGroup>()
                           : nullptr;
    _xOffset = grid != nullptr ? grid->CellSize.x + grid->Spacing.x : 0.0f;
}

void UIScrollRectAdjustor::Destroy() {
    StopAutoMove();
    _scrollRect = {};
    _contentRectTrans = {};
}

void UIScrollRectAdjustor::MeasureMinX() {
    const engine::ui::RectTransform* content = _contentRectTrans.Get();
    if (content == nullptr) {
        return;
    }
    const auto* grid = content->GetGameObject().GetComponent<engine::ui::GridLayoutGroup>();
    if (grid == nullptr) {
        return;
    }
    const auto frame = content->Frame();
    if (!frame) {
        return;  // not laid out yet (no window): measured at the next drag
    }
    const float width = frame->Rect.Size.x;
    _minX = -(width - grid->Padding.z - grid->CellSize.x - grid->Spacing.x * 0.5f);
    // Never further than the view can scroll, or the glide would end past the end and the
    // view's own spring would pull the content off the cell again.
    const engine::ui::ScrollRect* scroll = _scrollRect.Get();
    if (const auto bounds = scroll != nullptr ? scroll->CurrentBounds() : std::nullopt) {
        const float view = bounds->ViewMax.x - bounds->ViewMin.x;
        if (width > view) {
            _minX = std::max(_minX, view - width);
        }
    }
    _minX = std::min(_minX, 0.0f);
}

void UIScrollRectAdjustor::OnBeginDrag(engine::ui::PointerEventData& /*event*/) {
    if (_minX == 0.0f) {
        MeasureMinX();
    }
    StopAutoMove();
}

void UIScrollRectAdjustor::OnEndDrag(engine::ui::PointerEventData& /*event*/) {
    engine::ui::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr || _contentRectTrans.Get() == nullptr) {
        return;
    }
    const float x = scroll->ContentPosition().x;
    if (!(x < 0.0f)) {
        return;  // at or right of the start the view's own spring brings it back
    }
    _isLeftMove = scroll->Velocity().x < 0.0f;
    StartAutoMove(x, GetSuitableX(x));
}

float UIScrollRectAdjustor::GetSuitableX(float curX) const {
    if (curX < _minX) {
        return _minX;
    }
    // Without a distance between cells there is nothing to snap to.
    if (!(_xOffset > 0.0f) || !std::isfinite(curX)) {
        return std::max(std::isfinite(curX) ? curX : 0.0f, _minX);
    }
    // The smallest i >= 1 with X(i) <= curX <= X(i - 1), where X(i) = -i * offset.
    const float steps = std::ceil(-curX / _xOffset);
    const float i = std::max(1.0f, steps);
    const float right = -(i - 1.0f) * _xOffset;
    const float left = -i * _xOffset;
    float candidate = 0.0f;
    if (_shouldBaseOnMoveDir) {
        candidate = _isLeftMove ? left : right;
    } else {
        candidate = (right - curX) < (curX - left) ? right : left;  // a tie goes left
    }
    return std::max(candidate, _minX);
}

void UIScrollRectAdjustor::SetContentX(float x) {
    if (engine::ui::ScrollRect* scroll = _scrollRect.Get()) {
        scroll->SetContentPosition({x, scroll->ContentPosition().y});
    }
}

void UIScrollRectAdjustor::StartAutoMove(float beginX, float endX) {
    StopAutoMove();
    engine::ui::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        return;
    }
    // The glide alone moves the content now; the view's inertia would carry it off the cell.
    scroll->StopMovement();
    const float distance = std::fabs(beginX - endX);
    const float time = _moveSpeed > 0.0f ? distance / _moveSpeed : 0.0f;
    if (!(time > 0.0f) || !std::isfinite(time)) {
        SetContentX(endX);  // no speed or nothing to cover: straight to the end
        return;
    }
    _beginX = beginX;
    _endX = endX;
    _glideTime = time;
    _timer = 0.0f;
    _gliding = true;
    SetContentX(beginX);
}

void UIScrollRectAdjustor::Update() {
    if (!_gliding) {
        return;
    }
    engine::ui::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        _gliding = false;
        return;
    }
    // Scaled time: a frozen game (time scale 0) holds the glide where it is.
    _timer += engine::Time::DeltaTime();
    if (_timer < _glideTime) {
        SetContentX(_beginX + (_endX - _beginX) * (_timer / _glideTime));
        return;
    }
    SetContentX(_endX);
    scroll->StopMovement();
    _gliding = false;
}

void GuideUIScrollRectSlide::Show() {
    engine::GameObject* left = _leftSlideGo.Get();
    engine::GameObject* right = _rightSlideGo.Get();
    const engine::ui::ScrollRect* scroll = _scollRect.Get();
    const float p =
        scroll != nullptr ? scroll->NormalizedPosition().value_or(glm::vec2(0.0f)).x : 0.0f;
    bool showLeft = false;
    if (p <= 0.0f) {
        showLeft = false;
    } else if (p >= 1.0f) {
        showLeft = true;
    } else {
        showLeft = engine::Engine::Get().Rng().Range(0, 100) < 50;
    }
    if (left != nullptr) {
        left->SetActive(showLeft);
    }
    if (right != nullptr) {
        right->SetActive(!showLeft);
    }
}

void GuideUIScrollRectSlide::Hide() {
    if (engine::GameObject* left = _leftSlideGo.Get()) {
        left->SetActive(false);
    }
    if (engine::GameObject* right = _rightSlideGo.Get()) {
        right->SetActive(false);
    }
}

}  // namespace game
