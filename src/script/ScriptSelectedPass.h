// ScriptSelectedPass: what the last pass a script applied with Material.SetPass left behind,
// process-wide: the shader of that pass and the vertex channel set-up it returned. The scripts'
// immediate mesh draw draws with it. Main thread only.
#pragma once

#include "gfx/ChannelBindings.h"

class Shader;

void RecordScriptSelectedPass(Shader* shader, const ChannelBindings& channels);
// The recorded set-up while its shader is alive; null before any applied pass or once the
// shader is gone.
const ChannelBindings* GetScriptSelectedPassChannels();
