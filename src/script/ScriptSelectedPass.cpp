#include "script/ScriptSelectedPass.h"

#include "baseclasses/PPtr.h"
#include "shaders/Shader.h"

namespace {

struct SelectedPass {
  PPtr<Shader> shader;
  // A copy: the pass that returned it may be rebuilt while the shader lives on.
  ChannelBindings channels;
};

SelectedPass& Record() {
  static SelectedPass record;
  return record;
}

}  // namespace

void RecordScriptSelectedPass(Shader* shader, const ChannelBindings& channels) {
  Record().shader = PPtr<Shader>(shader);
  Record().channels = channels;
}

const ChannelBindings* GetScriptSelectedPassChannels() {
  const SelectedPass& record = Record();
  return record.shader.Dereference() != nullptr ? &record.channels : nullptr;
}
