// Snapping for a horizontal scroll view whose content is a one-row grid: when the finger lets
// go, the content glides at a fixed speed until a cell's left edge lines up with the view's.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

namespace game {

class UIScrollRectAdjustor : public engine::Component,
                             public engine::ui::IBeginDragHandler,
                             public engine::ui::IEndDragHandler {
public:
    static constexpr float DefaultMoveSpeed = 3000.0f;

    float _moveSpeed = DefaultMoveSpeed;  // logical pixels per second
    // Snap towards where the content was moving instead of to the nearest cell.
    bool _shouldBaseOnMoveDir = false;

    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }
    void Update() override;

    void Init();
    void Destroy();
    // Where a release at `curX` (below 0) comes to rest.
    float GetSuitableX(float curX) const;
    void StartAutoMove(float beginX, float endX);
    void StopAutoMove() { _gliding = false; }
    bool IsGliding() const { return _gliding; }

    void OnBeginDrag(engine::ui::PointerEventData& event) override;
    void OnEndDrag(engine::ui::PointerEventData& event) override;

    // Measured state, for the screens that place content themselves.
    float MinX() const { return _minX; }
    float XOffset() const { return _xOffset; }
    void SetMeasures(float minX, float xOffset, bool isLeftMove) {
        _minX = minX;
        _xOffset = xOffset;
        _isLeftMove = isLeftMove;
    }

private:
    void MeasureMinX();
    void SetContentX(float x);

    engine::Handle<engine::ui::ScrollRect> _scrollRect;
    engine::Handle<engine::ui::RectTransform> _contentRectTrans;
    float _minX = 0.0f;  // 0: not measured yet
    float _xOffset = 0.0f;
    bool _isLeftMove = false;

    bool _gliding = false;
    float _beginX = 0.0f;
    float _endX = 0.0f;
    float _glideTime = 0.0f;
    float _timer = 0.0f;
};

// A hint that invites a swipe: shows the arrow towards the side there is more to see each time
// it becomes active, and hides at the end of the first drag.
class GuideUIScrollRectSlide : public engine::Component, public engine::ui::IEndDragHandler {
public:
    engine::Handle<engine::ui::ScrollRect> _scollRect;
    engine::Handle<engine::GameObject> _leftSlideGo;
    engine::Handle<engine::GameObject> _rightSlideGo;

    void OnEnable() override { Show(); }
    void Show();
    void Hide();
    void OnEndDrag(engine::ui::PointerEventData& /*event*/) override { Hide(); }
};

}  // namespace game
