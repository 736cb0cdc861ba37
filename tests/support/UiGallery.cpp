// The control gallery: settings panel, buttons, a horizontal card list, HUD labels over
// bright ground, a bar and the joystick.
#include "support/UiGallery.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Widgets.h"

namespace testsupport {

using namespace engine::ui;
using engine::GameObject;

// Builds a fixed scene of sample controls under one canvas and returns that canvas with the names
// of two buttons. Controls are created under a parent and then usually placed by an anchor, a size
// and an offset. Y grows downward, so a negative offset lifts a control from the bottom edge.
// Sample states are written straight into the controls, and nothing here connects them to any
// action. The result holds a plain pointer, so it is only good while the canvas object exists.
UiGallery BuildUiGallery() {
    UiGallery g;
    Canvas* canvas = CreateCanvas("Gallery");
    g.Canvas = &canvas->GetGameObject();
    GameObject* root = g.Canvas;

    // Bright ground: grass on the left, sand on the right, as in a battle.
    GameObject* grass = CreateUiObject("Grass", root);
    // The anchors span the left half of the canvas, and the zero SizeDelta below adds nothing to
    // that span, so the two grounds meet at the middle whatever the canvas size.
    RectOf(*grass).SetAnchors({0, 0}, {0.5f, 1});
    RectOf(*grass).SizeDelta = {0, 0};
    grass->AddComponent<Image>()->Color = {0.56f, 0.80f, 0.36f, 1};
    GameObject* sand = CreateUiObject("Sand", root);
    RectOf(*sand).SetAnchors({0.5f, 0}, {1, 1});
    RectOf(*sand).SizeDelta = {0, 0};
    sand->AddComponent<Image>()->Color = {0.96f, 0.88f, 0.62f, 1};

    // HUD labels over the ground: the player's name in yellow, a rival's in white.
    Text* master = CreateText(root, "MasterName", "玩家 Lv.3", {220, 40}, 26);
    master->Color = {1.0f, 0.92f, 0.02f, 1};
    master->OutlineWidth = 2.0f;
    RectOf(master->GetGameObject()).Place({0, 0}, {220, 40}, {40, 30});
    Text* rival = CreateText(root, "RivalName", "Robot Bob Lv.5", {260, 40}, 26);
    rival->OutlineWidth = 2.0f;
    RectOf(rival->GetGameObject()).Place({1, 0}, {260, 40}, {-40, 30});

    // A bar (experience, loading).
    Image* track = CreatePanel(root, "BarTrack", {360, 22});
    track->Shadow.Enabled = false;
    // Half of the 22 height, which makes the ends of the bar fully round.
    track->CornerRadius = 11;
    RectOf(track->GetGameObject()).Place({0.5f, 0}, {360, 22}, {0, 40});
    Image* fill = CreatePanel(&track->GetGameObject(), "BarFill", {360, 22});
    fill->Shadow.Enabled = false;
    fill->CornerRadius = 11;
    fill->Color = DefaultStyle().AccentColor;
    // The fill is stretched over the whole track and FillAmount decides how much of it shows: 0.65
    // of 360 is 234.
    fill->Fill = FillMethod::Horizontal;
    fill->FillAmount = 0.65f;
    RectOf(fill->GetGameObject()).Stretch();

    // The settings panel.
    Image* panel = CreatePanel(root, "SettingsPanel", {520, 520});
    RectOf(panel->GetGameObject()).Place({0, 0.5f}, {520, 520}, {40, 30});
    GameObject* p = &panel->GetGameObject();
    Text* title = CreateText(p, "Title", "设置 Settings", {460, 60}, DefaultStyle().TitleSize);
    RectOf(title->GetGameObject()).Place({0.5f, 0}, {460, 60}, {0, 20});
    Toggle* sound = CreateToggle(p, "SoundToggle", "音效 Sound", {440, 56});
    // Rows are stacked by hand from the panel's top: this one covers 100 to 156 and the next
    // starts at 166. Changing a height means moving the rows below it.
    RectOf(sound->GetGameObject()).Place({0.5f, 0}, {440, 56}, {0, 100});
    sound->SetIsOnWithoutNotify(true);
    Toggle* music = CreateToggle(p, "MusicToggle", "音乐 Music", {440, 56});
    RectOf(music->GetGameObject()).Place({0.5f, 0}, {440, 56}, {0, 166});
    Slider* volume = CreateSlider(p, "VolumeSlider", {440, 40});
    RectOf(volume->GetGameObject()).Place({0.5f, 0}, {440, 40}, {0, 240});
    volume->SetValueWithoutNotify(0.6f);
    InputField* name = CreateInputField(p, "NameField", "输入名字 Your name", {440, 60});
    RectOf(name->GetGameObject()).Place({0.5f, 0}, {440, 60}, {0, 300});
    name->SetValueWithoutNotify("玩家Player");
    Button* start = CreateButton(p, "StartButton", "开始游戏 Start", {440, 80});
    // Anchored to the bottom of the 520 high panel, the button covers 416 to 496 and the hint
    // above it 378 to 408, clear of the name field that ends at 360.
    RectOf(start->GetGameObject()).Place({0.5f, 1}, {440, 80}, {0, -24});
    Text* small =
        CreateText(p, "Hint", "Esc 返回 back · Enter 确定 OK", {440, 30}, DefaultStyle().SmallSize);
    small->Color = DefaultStyle().MutedTextColor;
    RectOf(small->GetGameObject()).Place({0.5f, 1}, {440, 30}, {0, -112});

    // Two buttons on the right, one focused by the keyboard, one under the mouse.
    Button* play = CreateButton(root, "PlayButton", "再来一局 Again");
    RectOf(play->GetGameObject()).Place({1, 1}, DefaultStyle().ButtonSize, {-60, -150});
    Button* back = CreateButton(root, "BackButton", "返回 Back", {}, true);
    RectOf(back->GetGameObject()).Place({1, 1}, DefaultStyle().ButtonSize, {-60, -50});
    // These strings must match the object names given to CreateButton above, so rename both
    // together.
    g.FocusedButton = "PlayButton";
    g.HoveredButton = "BackButton";

    // A horizontal list of cards (the skin list).
    Image* listPanel = CreatePanel(root, "CardPanel", {560, 260});
    RectOf(listPanel->GetGameObject()).Place({1, 0}, {560, 260}, {-60, 110});
    ScrollView cards =
        CreateScrollView(&listPanel->GetGameObject(), "Cards", {520, 220}, true, false);
    // Margins of 20 on each side of the 560 by 260 panel leave a 520 by 220 view, exactly one card
    // high.
    RectOf(cards.Scroll->GetGameObject()).Stretch({20, 20}, {20, 20});
    auto* grid = cards.Content->GetGameObject().AddComponent<GridLayoutGroup>();
    grid->CellSize = {160, 220};
    grid->Spacing = {20, 0};
    grid->Constraint = GridConstraint::FixedRowCount;
    grid->ConstraintCount = 1;
    // The content takes its size from the cells: five cards of 160 and four gaps of 20 make 880,
    // which leaves 360 to scroll past the 520 view.
    grid->FitContent = true;
    const char* names[] = {"熊猫 Panda", "狐狸 Fox", "兔子 Bunny", "青蛙 Frog", "企鹅 Penguin"};
    for (const char* n : names) {
        // The size is a placeholder, since the grid lays its children out at CellSize.
        Image* card = CreatePanel(&cards.Content->GetGameObject(), n, {1, 1});
        card->Color = {0.22f, 0.26f, 0.36f, 0.95f};
        card->Shadow.Enabled = false;
        card->CornerRadius = 16;
        Text* label = CreateText(&card->GetGameObject(), "Name", n, {150, 40}, 22);
        RectOf(label->GetGameObject()).Place({0.5f, 1}, {150, 40}, {0, -12});
        Image* portrait = CreatePanel(&card->GetGameObject(), "Portrait", {110, 110});
        portrait->Color = {0.95f, 0.72f, 0.35f, 1};
        portrait->Shadow.Enabled = false;
        portrait->CornerRadius = 55;
        RectOf(portrait->GetGameObject()).Place({0.5f, 0}, {110, 110}, {0, 24});
    }
    // Starts the list 90 along its scroll range, so the first card is cut at the view's edge with
    // 70 of its 160 showing.
    cards.Scroll->SetContentPosition({-90, 0});

    // The joystick, bottom centre.
    Joystick* stick = CreateJoystick(root, "Joystick", {320, 300}, 90);
    RectOf(stick->GetGameObject()).Place({0.5f, 1}, {320, 300}, {0, 0});
    return g;
}

}  // namespace testsupport
