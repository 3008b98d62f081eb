/*
 * Switches a window between pinned sizes and a resizable frame while keeping the pinned sizes out
 * of the remembered one. The autosave name links the two: fixedSetUp moves it into
 * savedAutosaveName_ and clears it on the window, and apply puts it back before restoring the
 * frame.
 */
#include "QuorvelApp/Window/WindowConfigurator.hpp"

#include "QuorvelApp/Window/WindowPlacement.hpp"

namespace quorvel {

void WindowConfigurator::apply(const WindowLayout& layout, bool animated)
{
    const std::optional<WindowLayout> previous = layout_;
    if (!previous) {
        layout_ = layout;
        if (layout.isMain())
            mainSetUp(true);
        else
            fixedSetUp(*layout.fixedSize, animated);
        return;
    }
    if (layout.isMain()) {
        if (previous->isMain())
            return;
        layout_ = layout;
        const std::string name = savedAutosaveName_.value_or(defaultAutosaveName);
        // saveFrame takes no name, so the autosave name must be back in place before it is called
        // below.
        window_.setAutosaveName(name);
        // Leaving the onboarding returns to the frame the person chose before, when there is one; only a
        // window that was never saved takes the default size (and is saved at it).
        if (!window_.hasSavedFrame(name) || !window_.restoreSavedFrame(name)) {
            setSize(WindowPlacement::mainDefaultSize, animated);
            window_.saveFrame();
        }
        // The frame is already chosen here, so false skips the restore.
        mainSetUp(false);
        return;
    }
    if (previous->fixedSize == layout.fixedSize)
        return;
    layout_ = layout;
    fixedSetUp(*layout.fixedSize, animated);
}

void WindowConfigurator::fixedSetUp(QSizeF size, bool animated)
{
    // Onboarding sizes are never stored as the person's window frame.
    const std::string name = window_.autosaveName();
    // Between two fixed pages the name is already empty; without this check the second page would
    // overwrite the kept name with "".
    if (!name.empty()) {
        savedAutosaveName_ = name;
        window_.setAutosaveName("");
    }
    window_.setResizable(false);
    window_.setMinimumSize(size);
    window_.setMaximumSize(size);
    setSize(size, animated);
    window_.placeButtons();
}

void WindowConfigurator::mainSetUp(bool first)
{
    window_.setResizable(true);
    window_.setMinimumSize(WindowPlacement::mainMinimumSize);
    if (first) {
        const std::string name = window_.autosaveName().empty() ? defaultAutosaveName : window_.autosaveName();
        if (window_.autosaveName().empty())
            window_.setAutosaveName(name);
        // A failed restore takes the default size too, just like a missing frame.
        if (!window_.hasSavedFrame(name) || !window_.restoreSavedFrame(name))
            setSize(WindowPlacement::mainDefaultSize, false);
    }
    window_.setMaximumSize(std::nullopt);
    window_.placeButtons();
}

void WindowConfigurator::setSize(QSizeF size, bool animated)
{
    // Without a computed frame the window stays as it is.
    if (const std::optional<QRectF> frame = WindowPlacement::centredFrame(window_.availableArea(), size))
        window_.setFrame(*frame, animated);
}

} // namespace quorvel
