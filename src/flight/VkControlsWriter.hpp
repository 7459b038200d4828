#pragma once

#include "flight/model/VkControls.hpp"

class VkAircraft;

/// The one writer of an aircraft's controls record (VkAircraft::controlsWriter): the player's
/// pilot, a replay, or a network proxy. The aircraft asks it at the controls stage of every
/// physics step and takes (and cleans) what it wrote; while a writer is attached nothing else
/// writes the record.
class VkControlsWriter {
public:
    virtual ~VkControlsWriter() = default;
    /// Fills `controls` (the aircraft's record as the last step left it) for the step about to run.
    virtual void writeControls(const VkAircraft& aircraft, VkControls& controls) = 0;
};
