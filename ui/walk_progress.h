#pragma once
// A walk through dropped folders that may take long (a tree of many
// thousand folders, a slow share): it runs on a thread of its own while
// the window stays drawn; once it has taken longer than a moment, a dialog
// over the window counts the folders and files found so far and offers to
// stop.
//
// What it does not: add anything to the list; the caller takes what was
// found.

#include <QString>
#include <chrono>

#include "core/input_expansion.h"

class QWidget;

namespace zantor::ui {

/// How long a walk runs before its dialog shows.
inline constexpr std::chrono::milliseconds kWalkMoment{400};

/// The note for a walk the user stopped.
QString WalkStoppedNote(size_t files);

/// ExpandInputs of `inputs` and `types` on a worker thread. After
/// `moment`, a modal dialog over `parent` (object name "walkProgress")
/// shows how far the walk got and has a "stop" button; the call returns
/// when the walk ends or stops, with `stopped` set in the latter case.
/// Rethrows what the walk raised.
ExpandedInputs ExpandWithProgress(
    QWidget* parent, PackedStrings inputs, const InputTypes& types,
    std::chrono::milliseconds moment = kWalkMoment);

}  // namespace zantor::ui
