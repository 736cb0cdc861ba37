// Reading the maker's game list: whole-text checks, then entry by entry so one bad record does
// not cost the rest of the list.
#include "game/promo/ECPGameList.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/net/Http.h"

namespace game {

namespace {

// Turns the published game list from text into checked, sorted records. ParseECPGameList refuses
// the whole text for size or shape, then takes each entry through conversion, the code check and
// this link filter before keeping it. A refused entry is skipped, whereas a refused link is only
// emptied, which LinkFor later hands out as "no link". Sorting comes last, so callers receive the
// highest Seq first.
void DropUnsafeLink(const std::string& code, const char* field, std::string& url) {
    // Anything but an absolute http(s) address (javascript:, file:, intent:) is never opened.
    if (!url.empty() && !engine::net::IsWebLink(url)) {
        engine::Log().error("ECP game {}: {} is not an http(s) link; not used", code, field);
        url.clear();
    }
}

}  // namespace

const std::string& ECPGameItemInfo::LinkFor(ChannelType channel, bool onIos) const {
    // The method returns a reference, so the "no link" answer needs a string that outlives the
    // call. The other answers refer into this record and last only as long as it does.
    static const std::string kNone;
    if (onIos) {
        return IosStoreUrl;
    }
    switch (channel) {
        case ChannelType::TapTap:
            return TapTapUrl;
        case ChannelType::HaoYouKuaibao:
            return KuaiBaoUrl;
        case ChannelType::MoMoYu:
            return MoMoYuUrl;
        case ChannelType::KuKuPao:
            return KuKuPaoUrl;
        case ChannelType::C4399:
            return C4399Url;
        case ChannelType::C233:
            return C233Url;
        case ChannelType::YouHaoDuo:
            return YouHaoDuoUrl;
        default:
            return kNone;
    }
}

void ECPGameList::SortBySeq() {
    // Seq values 3, 5, 1, 5 become 5, 5, 3, 1, with the two fives in their original order.
    std::stable_sort(
        GameList.begin(), GameList.end(),
        [](const ECPGameItemInfo& a, const ECPGameItemInfo& b) { return a.Seq > b.Seq; });
}

int ECPGameList::GetMaxSeq() const {
    int maxSeq = 0;
    for (size_t i = 0; i < GameList.size(); ++i) {
        // The first entry seeds the maximum, so a list of -3 and -1 gives -1 and not the 0
        // reserved for an empty list.
        maxSeq = i == 0 ? GameList[i].Seq : std::max(maxSeq, GameList[i].Seq);
    }
    return maxSeq;
}

bool IsSafeECPCode(std::string_view code) {
    // Explicit ranges keep the test independent of the locale. Dots and slashes fail it, so a code
    // cannot form "../" in a cache path.
    return !code.empty() && code.size() <= 64 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::optional<ECPGameList> ParseECPGameList(std::string_view text, std::string* why) {
    // Checked before parsing, so an oversized text costs no parse; exactly 262144 bytes still
    // passes. Each refusal writes through `why`, which must not be null.
    if (text.size() > kECPListMaxBytes) {
        *why = "more than " + std::to_string(kECPListMaxBytes) + " bytes";
        return std::nullopt;
    }
    const auto json = save_record::Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        *why = "not JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        *why = "not a JSON object";
        return std::nullopt;
    }
    const auto list = json.find("GameList");
    if (list == json.end() || list->is_null()) {
        return ECPGameList{};  // a record without games, as the list's default is
    }
    if (!list->is_array()) {
        *why = "\"GameList\" is not a list";
        return std::nullopt;
    }
    ECPGameList games;
    size_t index = 0;
    for (const auto& element : *list) {
        // Counted before any check, so log lines give the 1-based place in the file: after a
        // skipped second entry, the next is still #3.
        ++index;
        if (!element.is_object()) {
            engine::Log().error("ECP game #{} skipped: not a record", index);
            continue;
        }
        // A fresh record for each entry, so fields filled before a failed conversion cannot leak
        // into the next game.
        ECPGameItemInfo info;
        try {
            element.get_to(info);
        } catch (const std::exception& e) {
            engine::Log().error("ECP game #{} skipped: {}", index, e.what());
            continue;
        }
        if (!IsSafeECPCode(info.Code)) {
            // The code names the cached icon and banner, so a path-like or empty one is refused.
            engine::Log().error("ECP game #{} skipped: Code is not 1 to 64 of A-Z a-z 0-9 _ -",
                                index);
            continue;
        }
        DropUnsafeLink(info.Code, "TapTapUrl", info.TapTapUrl);
        DropUnsafeLink(info.Code, "IosStoreUrl", info.IosStoreUrl);
        DropUnsafeLink(info.Code, "KuaiBaoUrl", info.KuaiBaoUrl);
        DropUnsafeLink(info.Code, "MoMoYuUrl", info.MoMoYuUrl);
        DropUnsafeLink(info.Code, "KuKuPaoUrl", info.KuKuPaoUrl);
        DropUnsafeLink(info.Code, "C4399Url", info.C4399Url);
        DropUnsafeLink(info.Code, "YouHaoDuoUrl", info.YouHaoDuoUrl);
        DropUnsafeLink(info.Code, "C233Url", info.C233Url);
        games.GameList.push_back(std::move(info));
    }
    games.SortBySeq();
    return games;
}

}  // namespace game
