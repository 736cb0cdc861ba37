// A cross-promotion row: its look, its link by channel and its two picture loaders.
#include "game/promo/UIECPGameItem.h"

#include <span>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GUtil.h"
#include "game/core/RuntimePlatform.h"
#include "game/promo/ECPCache.h"
#include "game/promo/ECPDef.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds a promotion row and fills it for one game. The template's builder creates the widgets and
// stores handles to them in the component; RefreshUI then copies the game's record and starts one
// coroutine per picture. Each coroutine tries the cache file first and the download second, and
// leaves its texture in a Picture, which LateUpdate hands to the image again. The coroutines and
// the click handler read the copied record, so it has to be set before they run.
constexpr glm::vec4 kBannerWaiting{0.5f, 0.5f, 0.5f, 1.0f};
constexpr glm::vec4 kTransparentWhite{1.0f, 1.0f, 1.0f, 0.0f};
constexpr glm::vec4 kBadgeNew{0.92f, 0.22f, 0.18f, 1.0f};
constexpr glm::vec4 kBadgeUpdate{0.18f, 0.68f, 0.32f, 1.0f};

// The badge starts hidden, and its text is set through Localize by id instead of being passed to
// the label.
engine::GameObject* MakeBadge(engine::GameObject& row, const std::string& name,
                              const std::string& textId, glm::vec4 color, glm::vec2 offset) {
    engine::GameObject* badge = engine::GameObject::Create(name, &row);
    ui::Place(*badge, {1.0f, 0.0f}, {110.0f, 36.0f}, offset);
    ui::MakePanel(*badge, name + "Bg", color, 18.0f, true);
    ui::LabelStyle style;
    style.Size = theme::kTextSmall;
    Localize(*ui::MakeLabel(*badge, name + "Text", "", style), textId);
    badge->SetActive(false);
    return badge;
}

// Takes nothing from the template argument: sizes, colours and child names are fixed here. The
// component is added before the widgets so that each handle can be stored as its widget is made.
engine::GameObject* BuildRow(const engine::Template& /*tpl*/) {
    engine::GameObject* row = engine::GameObject::Create("UIECPGameItem");
    engine::ui::RectOf(*row).SizeDelta = {900.0f, 150.0f};
    auto* item = row->AddComponent<UIECPGameItem>();
    auto* background = row->AddComponent<engine::ui::Image>();
    background->Color = theme::kPanelLight;
    background->CornerRadius = theme::kPanelRadius;
    item->ItemBtn = row->AddComponent<engine::ui::Button>();

    engine::GameObject* banner = engine::GameObject::Create("BannerImage", row);
    // Centred in the 150 high row, the 132 high banner leaves (150 - 132) / 2 = 9 above and below,
    // matching the 9 at its side. Change these numbers together.
    ui::Place(*banner, {0.0f, 0.5f}, {232.0f, 132.0f}, {9.0f, 0.0f});
    auto* bannerImage = banner->AddComponent<engine::ui::Image>();
    bannerImage->CornerRadius = 10.0f;
    // The pictures lie over the row's button, so they must not take the pointer hits meant for it.
    bannerImage->RaycastTarget = false;
    item->BannerImage = bannerImage;

    engine::GameObject* icon = engine::GameObject::Create("IconImage", row);
    ui::Place(*icon, {0.0f, 0.5f}, {110.0f, 110.0f}, {260.0f, 0.0f});
    auto* iconImage = icon->AddComponent<engine::ui::Image>();
    iconImage->CornerRadius = 18.0f;
    iconImage->RaycastTarget = false;
    item->IconImage = iconImage;

    engine::GameObject* seq = engine::GameObject::Create("SeqText", row);
    ui::Place(*seq, {0.0f, 0.0f}, {380.0f, 40.0f}, {390.0f, 28.0f});
    ui::LabelStyle seqStyle;
    seqStyle.Size = theme::kTextBody;
    seqStyle.Color = theme::kTextDim;
    seqStyle.AlignX = engine::render::TextAlign::Start;
    item->SeqText = ui::MakeLabel(*seq, "SeqTextLabel", "", seqStyle);

    engine::GameObject* name = engine::GameObject::Create("NameText", row);
    ui::Place(*name, {0.0f, 0.0f}, {380.0f, 52.0f}, {390.0f, 72.0f});
    ui::LabelStyle nameStyle;
    nameStyle.Size = theme::kTextButton;
    nameStyle.AlignX = engine::render::TextAlign::Start;
    item->NameText = ui::MakeLabel(*name, "NameTextLabel", "", nameStyle);

    // Both badges use the same size and offset, so showing them together would draw one over the
    // other.
    item->StateNewGo = MakeBadge(*row, "StateNewGo", "Promo.New", kBadgeNew, {-16.0f, 16.0f});
    item->StateUpdateGo =
        MakeBadge(*row, "StateUpdateGo", "Promo.Update", kBadgeUpdate, {-16.0f, 16.0f});
    return row;
}

}  // namespace

const engine::Template& UIECPGameItem::Template() {
    static const engine::Template tpl{"UIECPGameItem", nlohmann::json::object(), BuildRow};
    return tpl;
}

void UIECPGameItem::RefreshUI(const ECPGameItemInfo& info) {
    // Copied first, because the coroutines and later clicks read _info after the caller's record
    // may be gone.
    _info = info;
    if (engine::ui::Text* name = NameText.Get()) {
        name->Content = info.Name;
    }
    if (engine::ui::Text* seq = SeqText.Get()) {
        // The issue number is captured by value, so the text can be formatted again later without
        // `info`.
        Localize(*seq,
                 [issue = info.Seq] { return Strings::Instance().Format("Promo.Seq", issue); });
    }
    _banner.Target = BannerImage;
    _icon.Target = IconImage;
    if (engine::ui::Image* banner = BannerImage.Get()) {
        // Grey stands in for the banner until `show` sets white, or a failed load makes the image
        // transparent.
        banner->Color = kBannerWaiting;
    }
    if (engine::ui::Image* icon = IconImage.Get()) {
        icon->Color = theme::kWhite;
    }
    for (auto* badge : {StateNewGo.Get(), StateUpdateGo.Get()}) {
        if (badge != nullptr) {
            badge->SetActive(false);
        }
    }
    // The old loads must end before new ones start: a slow download for the previous game could
    // otherwise finish later and put its picture in this row.
    engine::StopCoroutine(_iconRoutine);
    engine::StopCoroutine(_bannerRoutine);
    _iconRoutine = engine::StartCoroutine(*this, LoadImage(Kind::Icon));
    _bannerRoutine = engine::StartCoroutine(*this, LoadImage(Kind::Banner));
    if (engine::ui::Button* button = ItemBtn.Get()) {
        // Replaces this row's own handler only: the press sound stays subscribed.
        button->OnClick.Remove(this, &UIECPGameItem::OnClickItem);
        // With the removal just before it, a row refreshed three times still has one handler and
        // opens its link once per click.
        button->OnClick.Add(this, &UIECPGameItem::OnClickItem);
    }
}

std::string UIECPGameItem::Url() const {
    // Worked out on each call, so changed settings apply to the next click. The result is empty
    // when neither a store link nor a home page is set.
    return ECPDef::GameUrl(_info, GUtil::GetChannelType(),
                           GetRuntimePlatform() == RuntimePlatform::IPhonePlayer);
}

void UIECPGameItem::OnClickItem() {
    const std::string url = Url();
    if (url.empty()) {
        engine::Log().warn("ECP game {}: no link and no home page set", _info.Code);
        return;
    }
    engine::Application::OpenURL(url);
}

engine::Coroutine UIECPGameItem::LoadImage(Kind kind) {
    // Lets RefreshUI finish first; the paths below are built from _info once the coroutine
    // resumes.
    co_await engine::NextFrame{};
    const bool icon = kind == Kind::Icon;
    const auto path = icon ? ECPDef::IconCachePath(_info) : ECPDef::BannerCachePath(_info);
    const int maxWidth = icon ? ECPDef::kIconMaxSide : ECPDef::kBannerMaxWidth;
    const int maxHeight = icon ? ECPDef::kIconMaxSide : ECPDef::kBannerMaxHeight;
    // Capturing by reference works across the waits because these locals live in the coroutine
    // frame. The size limits are passed to the decoder, so cached and downloaded pictures meet the
    // same ones.
    const auto decode = [&](const std::string& bytes, std::string* why) {
        return engine::render::DecodePng(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), maxWidth,
            maxHeight, why);
    };
    const auto show = [&](engine::render::Image image, ImageState state) {
        // Shared by both sources. The Picture keeps the texture alive, and the state records where
        // it came from.
        Picture& picture = PictureOf(kind);
        picture.Texture = std::make_shared<engine::render::TextureResource>(
            image.Width, image.Height, std::move(image.Rgba));
        picture.State = state;
        if (engine::ui::Image* target = picture.Target.Get()) {
            // White removes the grey waiting tint, or the transparency left by an earlier failure,
            // so the picture shows in its own colours.
            target->Color = theme::kWhite;
            target->Texture = picture.Texture->Upload();
        }
    };

    // The cached file is held to the same 2 MiB (2097152 bytes) cap as the download.
    if (const auto cached = ReadECPCacheFile(path, ECPDef::kImageMaxBytes)) {
        std::string why;
        if (auto image = decode(*cached, &why)) {
            show(std::move(*image), ImageState::FromCache);
            co_return;
        }
        // A damaged or replaced file would fail on every open: fetch it afresh instead.
        engine::Log().error("ECP cached image {} is unusable ({}); deleted, downloading again",
                            path.string(), why);
        RemoveECPCacheFile(path);
    }

    // Reached when the cache gave no bytes or its bytes did not decode.
    const std::string url = icon ? ECPDef::IconUrl(_info) : ECPDef::BannerUrl(_info);
    const auto download =
        StartECPDownload(ECPDef::Request(url, ECPDef::kImageTimeoutMs, ECPDef::kImageMaxBytes));
    // The frame's `download` keeps the answer alive; the condition only looks at it (GCC 12
    // destroys captures of a co_await operand twice, so it captures nothing that owns).
    const ECPDownload* pending = download.get();
    co_await engine::WaitUntil{[pending] { return pending->Done; }};
    // Starts as the transfer's error; if the transfer worked but the PNG is refused, decode
    // supplies the reason, so the log below names the step that failed.
    std::string why = download->Response.Error;
    std::optional<engine::render::Image> image;
    if (download->Response.Ok) {
        image = decode(download->Response.Body, &why);
    }
    if (!image) {
        engine::Log().error("ECP image {} failed: {}", url, why);
        PictureOf(kind).State = ImageState::Failed;
        if (engine::ui::Image* target = PictureOf(kind).Target.Get()) {
            // Hides the image, which would otherwise stay a plain grey or white block. Nothing is
            // cached, so a later refresh tries the download again.
            target->Color = kTransparentWhite;
        }
        co_return;
    }
    show(std::move(*image), ImageState::Downloaded);
    // The picture is handed over a frame before the file is written, so disk work does not delay
    // it. A routine stopped in this gap leaves no file, and the next load downloads again.
    co_await engine::NextFrame{};
    // The bytes just decoded are the PNG itself: cached as they came, nothing re-encoded.
    WriteECPCacheFile(path, download->Response.Body);
}

void UIECPGameItem::LateUpdate() {
    // A renderer change (window recreated) gives textures new ids.
    for (Picture* picture : {&_icon, &_banner}) {
        // A picture still loading or failed on its first load has no texture, and its image is
        // left alone.
        if (picture->Texture) {
            if (engine::ui::Image* target = picture->Target.Get()) {
                target->Texture = picture->Texture->Upload();
            }
        }
    }
}

void UIECPGameItem::OnDestroy() {
    // The button may already be gone while the row is torn down, in which case there is nothing to
    // unsubscribe from.
    if (engine::ui::Button* button = ItemBtn.Get()) {
        button->OnClick.Remove(this, &UIECPGameItem::OnClickItem);
    }
    // The textures go with the row.
    for (Picture* picture : {&_icon, &_banner}) {
        // The image lets go of the texture before the Picture releases it, so it is not left with
        // the id of a freed one.
        if (engine::ui::Image* target = picture->Target.Get()) {
            target->Texture = {};
        }
        picture->Texture.reset();
    }
}

}  // namespace game
