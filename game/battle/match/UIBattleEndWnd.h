// The battle's end window: takes the final ranking while it is still complete, picks a title by
// the player's place, reports the place to the progress service and leads back to the start
// scene. Its rows are kept as data; a renderer draws them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class DigPlayer;

// Authored titles for one place (1 = first).
struct RankingAndTitleContent {
    int Ranking = 0;
    std::vector<std::string> Contents;
};

// Picks a title by place: one of the place's titles (several entries for one place merge),
// else the default.
class RankingTitle {
public:
    RankingTitle(std::string defaultContent, const std::vector<RankingAndTitleContent>& contents);
    // Draws with an integer in [0, count) when the place has titles.
    std::string ShowTitle(int ranking) const;
    void Destroy() { _contentsDict.clear(); }

    std::string DefaultContent;

private:
    std::map<int, std::vector<std::string>> _contentsDict;
};

struct EndWindowRow {
    int Place = 0;  // 1-based
    std::string Name;
    int Score = 0;
    bool IsMaster = false;
};

class UIBattleEndWnd : public engine::Component {
public:
    std::string DefaultTitleContent;
    std::vector<RankingAndTitleContent> TitleContents;
    // Where the return button leads; set by whoever builds the battle (the scene flow).
    std::function<void()> Leave;

    // The view (none in a bare window: the data side still works).
    engine::Handle<engine::GameObject> _wndGo;
    engine::Handle<engine::ui::Button> _returnBtn;
    engine::Handle<engine::ui::Text> _titleText;
    engine::Handle<engine::ui::Text> _placeText;
    engine::Handle<engine::GameObject> _rowsParent;
    const engine::Template* _uiRankingInfoTemplate = nullptr;

    // The window (dimmed backdrop, panel, title, rows, return button "ReturnBtn") under
    // `canvas`, closed, and the component that drives it.
    static UIBattleEndWnd* Build(engine::GameObject& canvas);

    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }
    void Init();
    void Destroy();
    void Open();
    void Close();
    void ClearUIRankings();
    void OnBattleEnd(DigPlayer* master, const std::vector<DigPlayer*>& robots);
    void OnClickReturnBtn();

    bool IsOpen() const { return _open; }
    const std::vector<EndWindowRow>& Rows() const { return _rows; }
    // The title's string id (shown through the string table).
    const std::string& Title() const { return _title; }
    int MasterPlace() const { return _masterPlace; }

private:
    void ShowRows();

    std::vector<EndWindowRow> _rows;
    std::vector<engine::Handle<engine::GameObject>> _uiRankings;
    std::string _title;
    int _masterPlace = 0;
    bool _open = false;
    bool _attached = false;
    std::unique_ptr<RankingTitle> _rankingTitle;
};

}  // namespace game
