// Readers of the small property-pointing records, and the cached check of PropertyArr4.
#include "core/PropertyData.h"

#include "core/GlobalData.h"
#include "core/PropertyController.h"

namespace lifesim {

// Turns JSON records that point at a property into structs, and later into pointers. Each record
// reader refuses anything but an object, passes its fields through one JsonReader and returns
// whether they were all accepted, storing only the ID text. ResolveProperty then swaps that ID for
// the loaded record, and PropertyArr4 goes one step further to the live property, which it keeps
// for Judge. An absent enum field counts as success and leaves the caller's default in place; an
// unusable one is reported and also leaves the output untouched.
bool ReadSymbol(engine::JsonReader& r, std::string_view key, MyMathSymbol& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return true;
    auto s = ParseMyMathSymbol(*v);
    if (!s) {
        r.Fail(key, "expected one of greater, less, greaterEqual, lessEqual, equal");
        return false;
    }
    out = *s;
    return true;
}

bool ReadValuePart(engine::JsonReader& r, std::string_view key, BaseDataValueEnum& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return true;
    auto s = ParseBaseDataValue(*v);
    if (!s) {
        r.Fail(key,
               "expected one of 当前值, 基础值, 额外值, 总值百分比, 基础值收益率, 最大值, 最小值 "
               "(or 0-6)");
        return false;
    }
    out = *s;
    return true;
}

bool ReadBuffVal(const engine::Json& j, const std::string& file, const std::string& path,
                 engine::DataErrors& errors, BuffVal& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return false;
    bool ok = r.Get("p", out.pId);
    // The read stands to the left of `&& ok` so that an earlier failure cannot short-circuit it.
    // With a bad "p" and a bad "valueType", ok is already false here, yet this call still runs and
    // reports the second problem in the same pass.
    ok = ReadValuePart(r, "valueType", out.valueType) && ok;
    ok = r.Get("curve", out.curve) && ok;
    r.Finish();
    return ok;
}

bool ReadPComVals(const engine::Json& j, const std::string& file, const std::string& path,
                  engine::DataErrors& errors, PComVals& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return false;
    bool ok = r.Get("property", out.propertyId);
    ok = r.Get("values", out.values) && ok;
    r.Finish();
    return ok;
}

bool ReadPComJudge(const engine::Json& j, const std::string& file, const std::string& path,
                   engine::DataErrors& errors, PComJudge& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return false;
    bool ok = r.Get("property", out.propertyId);
    ok = r.Get("values", out.values) && ok;
    ok = ReadSymbol(r, "symbol", out.symbol) && ok;
    r.Finish();
    return ok;
}

bool ReadPropertyArr1(const engine::Json& j, const std::string& file, const std::string& path,
                      engine::DataErrors& errors, PropertyArr1& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return false;
    bool ok = r.Get("property", out.propertyId);
    ok = r.Get("PropertyValue", out.PropertyValue) && ok;
    r.Finish();
    return ok;
}

bool ReadPropertyArr4(const engine::Json& j, const std::string& file, const std::string& path,
                      engine::DataErrors& errors, PropertyArr4& out) {
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return false;
    bool ok = r.Get("property", out.propertyId);
    ok = ReadSymbol(r, "symbol", out.symbol) && ok;
    ok = r.Get("value", out.value) && ok;
    r.Finish();
    return ok;
}

bool ResolveProperty(const GlobalData& data, const std::string& id, PropertyDataBase*& out,
                     const std::string& file, const std::string& path, engine::DataErrors& errors) {
    // The output is overwritten even on failure, so an unknown ID leaves null, not an earlier
    // pointer.
    out = data.FindProperty(id);
    if (!out) {
        errors.Add(file, path, "property \"" + id + "\" is not defined");
        return false;
    }
    return true;
}

void PropertyArr4::Init() {
    // Needs the record pointer that ResolveProperty fills; before that, the call changes nothing.
    if (property) p_ = PropertyController::GetProperty(property);
}

bool PropertyArr4::Judge() {
    // A lookup that found nothing is tried again on the next check, while a found pointer is
    // reused until Init is called again.
    if (!p_) Init();
    return PropertyController::JudgeIfHaveEnoughValue(p_, symbol, value, false);
}

}  // namespace lifesim
