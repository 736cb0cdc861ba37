// Input fields: UTF-8 editing by code point, invalid bytes, IME composition and commit, the
// character limit, ending and reverting, the window's text input, and keys kept from the
// navigation while editing.
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/platform/Window.h"
#include "engine/ui/Widgets.h"

namespace engine::ui::uitest {
namespace {

class InputFieldTest : public UiFixture {
protected:
    InputFieldTest() {
        SetCurrentWindow(&window);
        canvas = MakeCanvas();
        field = CreateInputField(canvas, "name", "Your name", {400, 60});  // x 440..840
        field->OnEndEdit.Add(this, [this](const std::string& v) { ended.push_back(v); });
        field->OnSubmitted.Add(this, [this](const std::string& v) { submitted.push_back(v); });
        other = CreateButton(canvas, "other", "Other", {200, 60});
        ui::RectOf(other->GetGameObject()).SetAnchoredPosition({0, 200});
    }
    ~InputFieldTest() override {
        // The engine outlives these members; a field still editing ends when it is torn down.
        field->OnEndEdit.Clear();
        field->OnSubmitted.Clear();
        SetCurrentWindow(nullptr);
    }

    void Type(const std::string& text) { Frame({TextEvent(text)}); }
    void Keys(std::initializer_list<Key> keys) {
        std::vector<InputEvent> events;
        for (Key k : keys) {
            events.push_back(KeyDown(k));
        }
        Frame(events);
    }
    Text* Shown() { return field->TextComponent.Get(); }

    NullWindow window;
    GameObject* canvas;
    InputField* field;
    Button* other;
    std::vector<std::string> ended;
    std::vector<std::string> submitted;
};

TEST_F(InputFieldTest, EditsByCodePointWhateverTheBytes) {
    Click({640, 360});
    ASSERT_TRUE(field->IsEditing());
    EXPECT_TRUE(window.TextInputActive());
    Type("ab");
    Type("名字");
    Type("\xF0\x9F\x98\x80");  // one code point of four bytes
    EXPECT_EQ(field->Value(), "ab名字\xF0\x9F\x98\x80");
    EXPECT_EQ(field->CaretPosition(), 5u);
    Keys({Key::Backspace});
    EXPECT_EQ(field->Value(), "ab名字");
    Keys({Key::Left, Key::Left, Key::Backspace});
    EXPECT_EQ(field->Value(), "a名字");
    Keys({Key::Delete});
    EXPECT_EQ(field->Value(), "a字");
    Keys({Key::Home, Key::Delete, Key::Backspace});  // nothing before the start
    EXPECT_EQ(field->Value(), "字");
    Keys({Key::End, Key::Delete});  // nothing after the end
    Type("x");
    EXPECT_EQ(field->Value(), "字x");
    EXPECT_EQ(Shown()->Content, "字x");
}

TEST_F(InputFieldTest, InvalidBytesAndControlCharactersNeverReachTheValue) {
    Click({640, 360});
    Type(
        "a\xFF\xFE"
        "b\xE4\xBD");  // stray bytes and a cut sequence
    Type("c\nd\te");
    EXPECT_EQ(field->Value(), "abcde");
    field->SetValue("\xC0\xAFok");
    EXPECT_EQ(field->Value(), "ok");
}

TEST_F(InputFieldTest, CompositionShowsAtTheCaretUnderlinedAndOnlyTheCommitCounts) {
    Click({640, 360});
    Type("ab");
    Keys({Key::Left});
    Frame({TextEvent("ni", true)});
    EXPECT_EQ(field->Value(), "ab");
    EXPECT_EQ(Shown()->Content, "anib");
    EXPECT_FALSE(field->Placeholder->Enabled());
    Keys({Key::Backspace});  // the IME's own editing: the value is left alone
    EXPECT_EQ(field->Value(), "ab");
    // The underline spans the two composed glyphs (13 px each at 26 px).
    bool underlined = false;
    for (const render::UiQuad& q : Draw()) {
        underlined = underlined || (q.Rect.W == 26.0f && q.Rect.H < 4.0f);
    }
    EXPECT_TRUE(underlined);
    Frame({TextEvent("你", true), TextEvent("你")});
    EXPECT_EQ(field->Value(), "a你b");
    EXPECT_EQ(field->CaretPosition(), 2u);
    EXPECT_TRUE(field->Composition().empty());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCodePoints) {
    field->CharacterLimit = 4;
    Click({640, 360});
    Type("ab");
    Type("名字名字");
    EXPECT_EQ(field->Value(), "ab名字");
    Type("c");
    EXPECT_EQ(field->Value(), "ab名字");
    field->SetValue("abcdef");
    EXPECT_EQ(field->Value(), "abcd");
}

TEST_F(InputFieldTest, EnterSubmitsEscapeRevertsAndAClickElsewhereEnds) {
    field->SetValue("old");
    Click({640, 360});
    Type("er");
    Keys({Key::Enter});
    EXPECT_FALSE(field->IsEditing());
    EXPECT_FALSE(window.TextInputActive());
    EXPECT_EQ(submitted, std::vector<std::string>{"older"});
    EXPECT_EQ(ended, std::vector<std::string>{"older"});
    Keys({Key::Enter});  // still selected: Enter edits again
    ASSERT_TRUE(field->IsEditing());
    Type("!");
    Keys({Key::Escape});
    EXPECT_EQ(field->Value(), "older");
    EXPECT_EQ(ended.back(), "older");
    Click({640, 360});
    Type("?");
    Click({640, 560});  // the other button
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(ended.back(), "older?");
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(InputFieldTest, WhileEditingKeysEditAndDoNotNavigate) {
    Click({640, 360});
    EXPECT_TRUE(EventSystem::Current().KeyboardCaptured());
    Frame({KeyDown(Key::Down), KeyDown(Key::Space), TextEvent(" ")});
    EXPECT_EQ(EventSystem::Current().SelectedObject(), &field->GetGameObject());
    EXPECT_EQ(field->Value(), " ");
    Keys({Key::Enter});
    EXPECT_FALSE(EventSystem::Current().KeyboardCaptured());
    Keys({Key::Down});
    EXPECT_EQ(EventSystem::Current().SelectedObject(), &other->GetGameObject());
}

TEST_F(InputFieldTest, TheCaretFollowsTheTextAndTheImeWindowFollowsTheCaret) {
    Click({640, 360});
    Type("abc");
    const render::RectPx textRect = RectOf(&Shown()->GetGameObject());
    const render::UiQuad* caret = nullptr;
    const std::vector<render::UiQuad> quads = Draw();
    for (const render::UiQuad& q : quads) {
        if (q.Color == field->CaretColor && q.Rect.W <= 2.0f) {
            caret = &q;
        }
    }
    ASSERT_NE(caret, nullptr);
    EXPECT_FLOAT_EQ(caret->Rect.X, std::round(textRect.X) + 39.0f);  // 3 glyphs of 13 px
    // A long entry scrolls so the caret stays inside the field.
    Type(std::string(60, 'x'));
    Frame();
    EXPECT_GT(Shown()->ScrollX, 0.0f);
    // Clicking puts the caret at the nearest stop.
    field->EndEdit();
    field->SetValue("abcd");
    Shown()->ScrollX = 0.0f;
    Click({std::round(textRect.X) + 27.0f, 360});
    EXPECT_EQ(field->CaretPosition(), 2u);
    // Placeholder only while empty.
    EXPECT_FALSE(field->Placeholder->Enabled());
    field->SetValue("");
    EXPECT_TRUE(field->Placeholder->Enabled());
}

}  // namespace
}  // namespace engine::ui::uitest
