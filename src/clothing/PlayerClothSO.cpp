// Material lookups of the clothes catalogue and the reader of garment and body models.
#include "clothing/PlayerClothSO.h"

#include <algorithm>
#include <cctype>

namespace lifesim {

// Resolves garment colours between IDs and materials, and reads garment and body models from JSON.
// The lookups work on a caller's MyMat list and hand out pointers into it, so a pointer stays
// valid only while that list is alive and not reallocated. ReadClothModel fills a ClothModel
// through ReadVec3 and IsHexColor, gathers problems in the shared error list and carries on after
// most of them. MatCount then tells how many material slots the shapes need.
int ClothModel::MatCount() const {
    int n = 0;
    // The count follows the highest slot, not the number of different ones: shapes on slots 0 and
    // 3 give 4. Without shapes it stays 0.
    for (const auto& s : shapes) n = std::max(n, s.mat + 1);
    return n;
}

const ClothMaterial* PlayerClothSO::FindMat(const std::vector<MyMat>& list, std::string_view id) {
    for (const auto& m : list)
        if (m.ID == id) return &m.mat;
    return nullptr;
}

std::vector<const ClothMaterial*> PlayerClothSO::FindAllMat(const std::vector<MyMat>& list,
                                                            const std::vector<std::string>& ids) {
    std::vector<const ClothMaterial*> out;
    out.reserve(ids.size());
    // Unknown IDs keep their place as null, so out[i] belongs to ids[i]; callers must check before
    // dereferencing.
    for (const auto& id : ids) out.push_back(FindMat(list, id));
    return out;
}

// Compares addresses, not contents: an equal material copied elsewhere, or taken from another
// list, is not found.
std::string PlayerClothSO::FindMatID(const std::vector<MyMat>& list, const ClothMaterial* mat) {
    for (const auto& m : list)
        if (&m.mat == mat) return m.ID;
    return {};
}

std::vector<std::string> PlayerClothSO::FindAllMatID(
    const std::vector<MyMat>& list, const std::vector<const ClothMaterial*>& mats) {
    std::vector<std::string> out;
    out.reserve(mats.size());
    for (const auto* m : mats) out.push_back(FindMatID(list, m));
    return out;
}

std::vector<std::string> PlayerClothSO::TransMyMatToID(const std::vector<MyMat>& mats) {
    std::vector<std::string> out;
    out.reserve(mats.size());
    for (const auto& m : mats) out.push_back(m.ID);
    return out;
}

std::vector<const ClothMaterial*> PlayerClothSO::TransMyMatToMat(const std::vector<MyMat>& mats) {
    std::vector<const ClothMaterial*> out;
    out.reserve(mats.size());
    for (const auto& m : mats) out.push_back(&m.mat);
    return out;
}

namespace {

bool IsHexColor(const std::string& s) {
    // The length is tested first, so s[0] exists. "#4f9a5a" passes, while the short form "#fff"
    // does not.
    if (s.size() != 7 || s[0] != '#') return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A missing key counts as success and leaves out at the value it came with. When a later element
// is not a number, the components before it have already been overwritten.
bool ReadVec3(engine::JsonReader& r, std::string_view key, glm::vec3& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return true;
    if (!v->is_array() || v->size() != 3) {
        r.Fail(key, "expected three numbers");
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(*v)[i].is_number()) {
            r.Fail(key, "expected three numbers");
            return false;
        }
        out[static_cast<int>(i)] = (*v)[i].get<float>();
    }
    return true;
}

constexpr std::string_view kKinds[] = {"box", "sphere", "cylinder", "cone", "capsule", "plane"};

}  // namespace

bool ReadClothModel(const engine::Json& j, const std::string& file, const std::string& path,
                    engine::DataErrors& errors, ClothModel& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) {
        errors.Add(file, path, "expected an object");
        return false;
    }
    // The result depends on errors added from here on, so problems already in the list from other
    // data do not fail this model.
    std::size_t before = errors.Lines().size();
    ReadVec3(r, "pos", out.pos);
    ReadVec3(r, "rot", out.rot);
    ReadVec3(r, "scale", out.scale);
    const engine::Json* list = r.Raw("shapes");
    if (!list) {
        r.Fail("shapes", "is missing");
    } else if (!list->is_array() || list->empty()) {
        r.Fail("shapes", "expected a list of at least one shape");
    } else {
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::string at = r.FieldPath("shapes") + "[" + std::to_string(i) + "]";
            engine::JsonReader sr((*list)[i], file, at, errors);
            if (!sr.IsObject()) {
                errors.Add(file, at, "expected an object");
                // Skips just this entry; the remaining shapes are still checked, so one load
                // reports their errors too.
                continue;
            }
            ClothShape cs;
            std::string kind = "box";
            sr.Opt("kind", kind);
            if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
                sr.Fail("kind", "unknown shape kind \"" + kind + "\"");
            cs.shape.kind = kind;
            ReadVec3(sr, "size", cs.shape.size);
            ReadVec3(sr, "pos", cs.shape.pos);
            ReadVec3(sr, "rot", cs.shape.rot);
            if (sr.Opt("color", cs.shape.color) && !IsHexColor(cs.shape.color))
                sr.Fail("color", "expected a colour \"#rrggbb\"");
            if (sr.Opt("opacity", cs.shape.opacity) &&
                !(cs.shape.opacity >= 0.0f && cs.shape.opacity <= 1.0f))
                sr.Fail("opacity", "must be between 0 and 1");
            // An empty emissive is accepted here, whereas an empty color fails its check.
            if (sr.Opt("emissive", cs.shape.emissive) && !cs.shape.emissive.empty() &&
                !IsHexColor(cs.shape.emissive))
                sr.Fail("emissive", "expected a colour \"#rrggbb\"");
            if (sr.Has("mat") && sr.Opt("mat", cs.mat) && (cs.mat < 0 || cs.mat > 7))
                sr.Fail("mat", "must be a material slot from 0 to 7");
            sr.Finish();
            // A shape with a bad field is appended too, and out.shapes is not cleared first.
            // Callers should pass a fresh model and drop it when the result is false.
            out.shapes.push_back(std::move(cs));
        }
    }
    r.Finish();
    return errors.Lines().size() == before;
}

}  // namespace lifesim
