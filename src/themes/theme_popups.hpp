#pragma once
// How the themes reach the popup queue for the theme unlock popup, in one
// place: the selector and the popup ask through these.

namespace cascade {

class Theme;

// Queues the unlock popup for a theme (PopupManager.ShowThemeUnlockPanel).
void ShowThemeUnlockPopup(const Theme& theme);
// Drops a theme from the queue's waiting themes (its popup has closed).
void ReleaseThemeUnlockPopup(const Theme& theme);
// Whether unlocking a free theme shows a popup at all.
bool DefaultThemePopupsEnabled();

}  // namespace cascade
