/*
 * Fills attachment entries from the weapon's record in the customizer data and shows a
 * customization on the model: one object per category and a camouflage material in a renderer
 * slot. Categories 0 to 3 are walked through Of, so models, records and ids line up by category.
 */
#include "loadout/customizer_models.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_STRUCT(CustomizerModelInfo) {
    d.Field("Name", &CustomizerModelInfo::Name);
    d.Field("ID", &CustomizerModelInfo::ID);
    d.Field("Model", &CustomizerModelInfo::Model);
    d.Field("Info", &CustomizerModelInfo::Info);
}
KORA_STRUCT(CustomizerAttachments) {
    d.Field("Suppressers", &CustomizerAttachments::Suppressers);
    d.Field("Sights", &CustomizerAttachments::Sights);
    d.Field("Foregrips", &CustomizerAttachments::Foregrips);
    d.Field("Magazines", &CustomizerAttachments::Magazines);
}
KORA_STRUCT(CustomizerCamoRender) {
    d.Field("MaterialID", &CustomizerCamoRender::MaterialID);
    d.Field("Render", &CustomizerCamoRender::Render);
}

void CustomizerModelInfo::SetInfo(const AttachInfo& info) {
    Name = info.Name;
    ID = info.ID;
    Info = info;
}

void CustomizerAttachments::GetAttachmentInfo(std::string_view weapon) {
    const CustomizerInfo* info = gx_CustomizerData::Instance()->GetWeapon(weapon);
    if (info == nullptr) return;
    for (int k = 0; k < 4; ++k) {
        std::vector<CustomizerModelInfo>& models = *Of(k);
        const std::vector<AttachInfo>& records = *info->Attachments.Of(k);
        // Pairing is by position and ends with the shorter list: with 3 models and 2 records, the
        // third model keeps what it had.
        for (size_t i = 0; i < models.size() && i < records.size(); ++i)
            models[i].SetInfo(records[i]);
    }
}

void CustomizerAttachments::Apply(const CustomizationIds& ids) const {
    // Hiding is a pass of its own, so that an object listed under two categories is not hidden
    // again after being shown.
    for (int k = 0; k < 4; ++k)
        for (const CustomizerModelInfo& m : *Of(k))
            if (GameObject* go = m.Model.get()) go->SetActive(false);
    for (int k = 0; k < 4; ++k) {
        const std::vector<CustomizerModelInfo>& models = *Of(k);
        if (models.empty()) continue;
        const int at = ids[static_cast<size_t>(k)];
        // In a list of 3, position 2 shows the third object, while -1 and 3 both show the first.
        const size_t position =
            at >= 0 && static_cast<size_t>(at) < models.size() ? static_cast<size_t>(at) : 0;
        if (GameObject* go = models[position].Model.get()) go->SetActive(true);
    }
}

const Material* CustomizerCamoRender::ApplyCamo(std::string_view weapon, int camoID) const {
    Renderer* render = Render.get();
    if (render == nullptr) return nullptr;
    const CustomizerInfo* info = gx_CustomizerData::Instance()->GetWeapon(weapon);
    const CamoInfo* camo = info != nullptr ? info->FindCamo(camoID) : nullptr;
    if (camo == nullptr || MaterialID < 0 || static_cast<size_t>(MaterialID) >= render->materials.size())
        return nullptr;
    render->materials[static_cast<size_t>(MaterialID)] = camo->Camo;
    // The pointer leads into the renderer's own list and holds only until that list is resized.
    return &render->materials[static_cast<size_t>(MaterialID)];
}

}  // namespace kora
