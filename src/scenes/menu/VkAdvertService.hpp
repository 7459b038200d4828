#pragma once

#include <string>

/// What an advertising service tells the scene that asked it: initialisation, loading and showing
/// of a placement. Every callback runs on the main thread, never inside the call that caused it.
class VkAdvertListener {
public:
    enum class ShowCompletion { COMPLETED, SKIPPED, UNKNOWN };

    virtual ~VkAdvertListener() = default;
    virtual void OnInitializationComplete() {}
    virtual void OnInitializationFailed(const std::string& error, const std::string& message) {}
    virtual void OnAdLoaded(const std::string& placementId) {}
    virtual void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                                  const std::string& message) {}
    virtual void OnShowFailure(const std::string& placementId, const std::string& error,
                               const std::string& message) {}
    virtual void OnShowStart(const std::string& placementId) {}
    virtual void OnShowClick(const std::string& placementId) {}
    virtual void OnShowComplete(const std::string& placementId, ShowCompletion state) {}
};

/// An advertising service with interstitial placements. A platform build supplies its own; the
/// desktop has VkDesktopAdvertPanel. A listener must stay alive while it has a request out, or
/// call forget() first.
class VkAdvertService {
public:
    static inline const std::string PLACEMENT_ANDROID = "Interstitial_Android";
    static inline const std::string PLACEMENT_IOS = "Interstitial_iOS";

    virtual ~VkAdvertService() = default;
    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    virtual void Initialize(const std::string& gameId, bool testMode, VkAdvertListener* listener) = 0;
    virtual void Load(const std::string& placementId, VkAdvertListener* listener) = 0;
    virtual void Show(const std::string& placementId, VkAdvertListener* listener) = 0;
    /// Drops every callback still due to `listener`.
    virtual void forget(VkAdvertListener* listener) = 0;
};
