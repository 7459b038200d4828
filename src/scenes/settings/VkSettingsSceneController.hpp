#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/MessageTarget.hpp"
#include "scenes/menu/VkMenuAccountLink.hpp"

#include <map>
#include <string>

namespace engine {
class UiButton;
class UiDropdown;
class UiImage;
class UiInputField;
class UiSlider;
class UiText;
} // namespace engine
class VkDialogController;

/// The settings: the player page (flight log, e-mail notification, chat colours), the squadron
/// pages (information and top squadrons, create, join, manage), controls, graphics, sound, scores
/// and the developer tools. Squadron requests go to the account server, which decides and charges;
/// the pages follow the player's squadron and role as soon as an answer changes them.
class VkSettingsSceneController : public engine::Component, public engine::MessageTarget {
public:
    /// Squadron tags and names are short; a longer field is refused before anything is sent.
    static constexpr std::size_t MAX_SQUAD_TAG = 6;
    static constexpr std::size_t MAX_SQUAD_NAME = 24;
    static constexpr std::size_t MAX_PLAYER_NAME = 16;
    /// Addresses opened in the browser (settings of the build).
    static inline std::string DISCORD_URL = "https://velkor.example.org/chat";
    static inline std::string WIN_ZIP_URL = "https://velkor.example.org/download/velkor-desktop.zip";

    engine::GameObject* playerObject = nullptr;
    engine::GameObject* squadObject = nullptr;
    engine::GameObject* controlsObject = nullptr;
    engine::GameObject* graphicsObject = nullptr;
    engine::GameObject* soundObject = nullptr;
    engine::GameObject* scoresObject = nullptr;
    engine::GameObject* developerObject = nullptr;
    engine::UiButton* playerButton = nullptr;
    /// The page buttons' pictures by page ("player", ...): the shown page's wears its own colour.
    std::map<std::string, engine::UiImage*> pageButtons;
    engine::Vec4 pageButtonColor{0.26f, 0.27f, 0.24f, 0.98f};
    engine::Vec4 shownPageButtonColor{0.42f, 0.34f, 0.20f, 0.98f};
    engine::UiText* playerEmailNotificationButtonText = nullptr;
    engine::UiText* playerFlightLog = nullptr;
    engine::GameObject* infoSquadPage = nullptr;
    engine::GameObject* createSquadPage = nullptr;
    engine::GameObject* joinSquadPage = nullptr;
    engine::GameObject* manageSquadPage = nullptr;
    engine::UiText* infoSquadPageText = nullptr;
    engine::UiText* createSquadPageText = nullptr;
    engine::UiText* joinSquadPageText = nullptr;
    engine::UiText* manageSquadPageText = nullptr;
    std::string topScoringSquadText = "pending...";
    std::string squadMembersText = "pending...";
    engine::UiInputField* inputFieldCreateSquadTag = nullptr;
    engine::UiInputField* inputFieldCreateSquadName = nullptr;
    engine::UiInputField* inputFieldManageSquad = nullptr;
    engine::UiDropdown* squadInviteDropdown = nullptr;
    bool fetchInvites = true;
    bool fetchSquadStuff = true;
    engine::UiText* toggleUppgradesText = nullptr;
    engine::UiText* controlModeText = nullptr;
    engine::UiText* graphicsText = nullptr;
    engine::UiImage* colorPickerPanel = nullptr;
    engine::UiImage* chatAllPanel = nullptr;
    engine::UiImage* chatTeamPanel = nullptr;
    engine::UiImage* chatSquadPanel = nullptr;
    engine::UiSlider* redSlider = nullptr;
    engine::UiSlider* greenSlider = nullptr;
    engine::UiSlider* blueSlider = nullptr;
    engine::UiText* statusText = nullptr;
    engine::GameObject* guiObjects = nullptr;
    VkDialogController* vkDialogController = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnModalClosed();
    void OnModalRemoveFromSquad();
    void OnModalRequestMailList();
    void OnColorSliderChanged();

    /// The create, manage and join texts and the name input's state, from the player's role.
    void refreshSquadPages();
    /// "Top 3 scoring squads:" and up to four squadron;;score lines in two columns.
    static std::string topSquadsText(std::string_view payload);
    /// Why typed text cannot be sent as a squadron tag, name or player name; empty when it can.
    static std::string inputProblem(const std::string& text, std::size_t maxLength);

    VkMenuAccountLink& account() { return account_; }
    /// The page shown ("player", "squad", ...) and the squadron sub-page.
    std::string shownPage() const { return page_; }
    std::string shownSquadPage() const { return squadPage_; }

private:
    void registerHandlers();
    void showPage(const std::string& page);
    void showSquadPage(const std::string& page);
    void showMessage(const std::string& title, const std::string& text);
    void askSquadMembers();
    std::string nameInput() const;
    void setChatColor(const char* key, engine::UiImage* panel);
    void openWeb(const std::string& url);

    VkMenuAccountLink account_;
    std::string page_;
    std::string squadPage_ = "info_squad_page";
    bool loading_ = false;
    std::string loggedMembers_;
};
