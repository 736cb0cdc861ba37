// Widget builders in the default style.
#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// Assembles finished controls out of game objects, images and labels, with colours, radii and text
// sizes read from one shared style while building, so a style must be adjusted before the call. A
// typical builder makes a centred root whose image takes the presses, adds the visible parts as
// children, then points the control component at those parts. Starting values are set last, once
// the parts are wired.
UiStyle& DefaultStyle() {
    static UiStyle style;
    return style;
}

namespace {

// A named object centred in its parent at a size.
GameObject* Node(GameObject* parent, const std::string& name, glm::vec2 size) {
    GameObject* o = CreateUiObject(name, parent);
    RectOf(*o).Place({0.5f, 0.5f}, size);
    return o;
}

// Pass `hits` as false for decoration, so that the image is not a pointer target itself and the
// control's root image can take the press.
Image* AddImage(GameObject* o, const glm::vec4& color, float radius = 0.0f, bool hits = true) {
    auto* image = o->AddComponent<Image>();
    image->Color = color;
    image->CornerRadius = radius;
    image->RaycastTarget = hits;
    return image;
}

// A centred, shadowed label at a readable size, filling `o`'s rectangle unless moved.
Text* AddLabel(GameObject* o, const std::string& content, float size, const glm::vec4& color) {
    auto* text = o->AddComponent<Text>();
    text->Content = content;
    // Smaller requests are raised to the style's minimum: with the default style, 10 becomes 14.
    text->FontSize = std::max(size, DefaultStyle().MinTextSize);
    text->Color = color;
    text->AlignX = render::TextAlign::Center;
    text->AlignY = VerticalAlign::Middle;
    return text;
}

Text* ChildLabel(GameObject* parent, const std::string& name, const std::string& content,
                 float size, const glm::vec4& color, glm::vec2 minInset, glm::vec2 maxInset) {
    GameObject* o = CreateUiObject(name, parent);
    RectOf(*o).Stretch(minInset, maxInset);
    return AddLabel(o, content, size, color);
}

}  // namespace

GameObject* CreateUiObject(const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent);
    // Called for its effect, not its result: it gives the object its rectangle straight away,
    // before any caller places it.
    RectOf(*o);
    return o;
}

Canvas* CreateCanvas(const std::string& name, int sortOrder) {
    GameObject* o = GameObject::Create(name);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->SortOrder = sortOrder;
    return canvas;
}

Image* CreatePanel(GameObject* parent, const std::string& name, glm::vec2 size) {
    const UiStyle& style = DefaultStyle();
    Image* image = AddImage(Node(parent, name, size), style.PanelColor, style.PanelRadius);
    image->Shadow = style.PanelShadow;
    return image;
}

Text* CreateText(GameObject* parent, const std::string& name, const std::string& content,
                 glm::vec2 size, float fontSize) {
    const UiStyle& style = DefaultStyle();
    // Zero and negative sizes both select the body size; a positive one still goes through the
    // minimum in AddLabel.
    return AddLabel(Node(parent, name, size), content, fontSize > 0.0f ? fontSize : style.BodySize,
                    style.TextColor);
}

Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label,
                     glm::vec2 size, bool secondary) {
    const UiStyle& style = DefaultStyle();
    // Both sides must be positive for `size` to count. A size of {200, 0} gives the whole default
    // button, 300 x 80, and drops the 200.
    GameObject* o = Node(parent, name, size.x > 0.0f && size.y > 0.0f ? size : style.ButtonSize);
    Image* image =
        AddImage(o, secondary ? style.SecondaryButtonColor : style.ButtonColor, style.ButtonRadius);
    image->Shadow = style.ButtonShadow;
    auto* button = o->AddComponent<Button>();
    button->Colors = style.ButtonTints;
    button->FocusRingColor = style.AccentColor;
    // The ring lies outside the button, so its radius grows by its own width to stay concentric
    // with the rounded corners.
    button->FocusRingRadius = style.ButtonRadius + button->FocusRingWidth;
    Text* text =
        ChildLabel(o, "Label", label, style.ButtonTextSize, style.TextColor, {16, 4}, {16, 4});
    text->BestFit = true;  // long translations shrink instead of spilling out
    return button;
}

Toggle* CreateToggle(GameObject* parent, const std::string& name, const std::string& label,
                     glm::vec2 size) {
    const UiStyle& style = DefaultStyle();
    GameObject* o = Node(parent, name, size);
    // A transparent hit area over box and label, so the label toggles too.
    AddImage(o, glm::vec4(0.0f));
    auto* toggle = o->AddComponent<Toggle>();
    // The box is square and the other measures follow from it. With the default style a toggle 40
    // high gets a box of 40, a corner radius of 10, a mark inset of 8 and a label starting at 40 +
    // 16 = 56; one 80 high stops at a box of 56.
    const float box = std::min(size.y, style.ControlHeight);
    GameObject* boxObject = CreateUiObject("Box", o);
    RectOf(*boxObject).Place({0.0f, 0.5f}, {box, box});
    // The target graphic is the visible box, since the root's own image is fully transparent.
    toggle->TargetGraphic = AddImage(boxObject, style.TrackColor, box * 0.25f);
    GameObject* mark = CreateUiObject("Checkmark", boxObject);
    RectOf(*mark).Stretch(glm::vec2(box * 0.2f), glm::vec2(box * 0.2f));
    toggle->Checkmark = AddImage(mark, style.FillColor, box * 0.15f, false);
    Text* text = ChildLabel(o, "Label", label, style.BodySize, style.TextColor,
                            {box + style.Spacing, 0}, {0, 0});
    text->AlignX = render::TextAlign::Start;
    toggle->FocusRingColor = style.AccentColor;
    // Applied after the checkmark is assigned, so the mark can follow the initial off state, and
    // without notifying anyone during building.
    toggle->SetIsOnWithoutNotify(false);
    return toggle;
}

Slider* CreateSlider(GameObject* parent, const std::string& name, glm::vec2 size) {
    const UiStyle& style = DefaultStyle();
    GameObject* o = Node(parent, name, size);
    // The whole rectangle takes presses; the track is a thinner bar inside it.
    AddImage(o, glm::vec4(0.0f));
    // A slider 56 high gets a bar of 16.8 with 19.6 left above and below it. At a height of 20 the
    // 30% would be 6, so the floor of 8 applies and the margins are 6.
    const float bar = std::max(8.0f, size.y * 0.3f);
    GameObject* track = CreateUiObject("Track", o);
    RectOf(*track).Stretch({0, (size.y - bar) * 0.5f}, {0, (size.y - bar) * 0.5f});
    AddImage(track, style.TrackColor, bar * 0.5f, false);
    GameObject* fill = CreateUiObject("Fill", track);
    RectTransform& fillRect = RectOf(*fill);
    fillRect.Stretch();
    AddImage(fill, style.FillColor, bar * 0.5f, false);
    // A child of the slider, not of the thin track, and created after it, so the walk draws the
    // handle over both track and fill.
    GameObject* handle = CreateUiObject("Handle", o);
    RectTransform& handleRect = RectOf(*handle);
    handleRect.Pivot = {0.5f, 0.5f};
    handleRect.SizeDelta = {size.y, 0.0f};  // a circle as tall as the slider
    Image* knob = AddImage(handle, style.KnobColor, size.y * 0.5f, false);
    knob->Shadow = style.ButtonShadow;
    auto* slider = o->AddComponent<Slider>();
    slider->TargetGraphic = knob;
    slider->FillRect = &fillRect;
    slider->HandleRect = &handleRect;
    slider->FocusRingColor = style.AccentColor;
    // Half the height is also the knob's corner radius, so the ring's ends follow the same curve.
    slider->FocusRingRadius = size.y * 0.5f + slider->FocusRingWidth;
    // Comes last because the fill and the handle must be wired before a value can position them.
    slider->SetValueWithoutNotify(slider->Min);
    return slider;
}

InputField* CreateInputField(GameObject* parent, const std::string& name,
                             const std::string& placeholder, glm::vec2 size) {
    const UiStyle& style = DefaultStyle();
    GameObject* o = Node(parent, name, size);
    // The radius is capped at half the height, so a field 24 high gets fully round ends of 12
    // instead of 16.
    Image* image = AddImage(o, style.FieldColor, std::min(16.0f, size.y * 0.5f));
    auto* field = o->AddComponent<InputField>();
    const glm::vec2 inset{18.0f, 4.0f};
    Text* hint = ChildLabel(o, "Placeholder", placeholder, style.BodySize, style.MutedTextColor,
                            inset, inset);
    hint->AlignX = render::TextAlign::Start;
    hint->Shadow.Enabled = false;
    // Shares the placeholder's inset, size and alignment, so typed text begins exactly where the
    // hint did.
    Text* text = ChildLabel(o, "Text", "", style.BodySize, style.TextColor, inset, inset);
    text->AlignX = render::TextAlign::Start;
    field->TextComponent = text;
    field->Placeholder = hint;
    field->CaretColor = style.AccentColor;
    field->FocusRingColor = style.AccentColor;
    field->FocusRingRadius = image->CornerRadius + field->FocusRingWidth;
    // Both labels are assigned by now, so the empty starting value can settle which of them shows.
    field->SetValueWithoutNotify("");
    return field;
}

ScrollView CreateScrollView(GameObject* parent, const std::string& name, glm::vec2 size,
                            bool horizontal, bool vertical) {
    GameObject* o = Node(parent, name, size);
    // Transparent but hit, so drags on gaps between items scroll too.
    AddImage(o, glm::vec4(0.0f));
    GameObject* viewport = CreateUiObject("Viewport", o);
    RectTransform& viewRect = RectOf(*viewport);
    viewRect.Stretch();
    // The mask sits on the viewport because a mask clips only its descendants: content larger than
    // `size` is cut at this rectangle.
    viewport->AddComponent<Mask>();
    GameObject* content = CreateUiObject("Content", viewport);
    RectTransform& contentRect = RectOf(*content);
    // With anchors and pivot all in the top-left corner, raising SizeDelta extends the content
    // right and down while its first row stays in place.
    contentRect.AnchorMin = contentRect.AnchorMax = contentRect.Pivot = glm::vec2(0.0f);
    // Begins as large as the view, so nothing overflows until the caller enlarges it.
    contentRect.SizeDelta = size;
    auto* scroll = o->AddComponent<ScrollRect>();
    scroll->Content = &contentRect;
    scroll->Viewport = &viewRect;
    scroll->Horizontal = horizontal;
    scroll->Vertical = vertical;
    return {scroll, &viewRect, &contentRect};
}

Joystick* CreateJoystick(GameObject* parent, const std::string& name, glm::vec2 areaSize,
                         float radius) {
    const UiStyle& style = DefaultStyle();
    GameObject* o = Node(parent, name, areaSize);
    AddImage(o, glm::vec4(0.0f));  // the touch area
    // The knob is a child of this ring, so moving the ring to a press carries the knob along.
    GameObject* ring = Node(o, "Background", glm::vec2(radius * 2.0f));
    AddImage(ring, style.JoystickRingColor, radius, false);
    // A radius of 100 gives a ring 200 across and a knob 90 across; the knob's corner radius of 45
    // is half its side, which makes it a circle.
    GameObject* knob = Node(ring, "Knob", glm::vec2(radius * 0.9f));
    AddImage(knob, style.JoystickKnobColor, radius * 0.45f, false)->Shadow = style.ButtonShadow;
    auto* joystick = o->AddComponent<Joystick>();
    joystick->Background = &RectOf(*ring);
    joystick->Knob = &RectOf(*knob);
    return joystick;
}

}  // namespace engine::ui
