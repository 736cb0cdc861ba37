// End window: final rows, title by place, the place reported to progress, the way back.
#include "game/battle/match/UIBattleEndWnd.h"

#include <utility>

#include "engine/core/Engine.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/view/InputService.h"
#include "game/progress/GameSys.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"

namespace game {

RankingTitle::RankingTitle(std::string defaultContent,
                           const std::vector<RankingAndTitleContent>& contents)
    : DefaultContent(std::move(defaultContent)) {
    for (const auto& entry : contents) {
        auto& list = _contentsDict[entry.Ranking];
        list.insert(list.end(), entry.Contents.begin(), entry.Contents.end());
    }
}

std::string RankingTitle::ShowTitle(int ranking) const {
    const auto it = _contentsDict.find(ranking);
    if (it == _contentsDict.end() || it->second.empty()) {
        return DefaultContent;
    }
    const int pick = engine::Engine::Get().Rng().Range(0, static_cast<int>(it->second.size()));
    return it->second[static_cast<std::size_t>(pick)];
}

void UIBattleEndWnd::Init() {
    if (BattleLogic* battle = BattleLogic::Instance()) {
        battle->BattleEndEvent.Add(this, &UIBattleEndWnd::OnBattleEnd);
        _attached = true;
    }
    ClearUIRankings();
    Close();
    _rankingTitle = std::make_unique<RankingTitle>(DefaultTitleContent, TitleContents);
}

void UIBattleEndWnd::OnBattleEnd(DigPlayer* /*master*/, const std::vector<DigPlayer*>& /*robots*/) {
    if (InputService* input = InputService::Instance()) {
        input->DoClose();  // the player can no longer steer
    }
    BattleLogic* battle = BattleLogic::Instance();
    _masterPlace = 0;
    if (battle != nullptr) {
        const auto& infos = battle->BattleRankingSys().PlayerRankingInfos();
        for (std::size_t i = 0; i < infos.size(); ++i) {
            const auto& row = *infos[i];
            _rows.push_back({static_cast<int>(i) + 1, row.Name, row.Score(), row.IsMaster});
            if (row.IsMaster) {
                _masterPlace = static_cast<int>(i) + 1;
            }
        }
    }
    _title = _rankingTitle ? _rankingTitle->ShowTitle(_masterPlace) : DefaultTitleContent;
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->BattleEnd(_masterPlace);
    }
    Open();
}

void UIBattleEndWnd::Open() {
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayUIAudio(sounds::kBattleEnd);
    }
    _open = true;
}

void UIBattleEndWnd::Close() {
    _open = false;
    ClearUIRankings();
}

void UIBattleEndWnd::OnClickReturnBtn() {
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayUIAudio(sounds::kButtonClick);
    }
    if (Leave) {
        Leave();
    }
}

void UIBattleEndWnd::Destroy() {
    if (_attached) {
        if (BattleLogic* battle = BattleLogic::Instance()) {
            battle->BattleEndEvent.Remove(this, &UIBattleEndWnd::OnBattleEnd);
        }
        _attached = false;
    }
    if (_rankingTitle) {
        _rankingTitle->Destroy();
        _rankingTitle.reset();
    }
}

}  // namespace game
