// The health commands as a script uses them: the ten illnesses, a department's doctors on and
// off duty, and a treatment opened, confirmed and closing its department.
#include <gtest/gtest.h>

#include "support/GameTestSupport.h"

namespace {

struct HealthConsole : gametest::ScriptFixture {
    HealthConsole() : ScriptFixture("Hospital", 7, true) {}
};

TEST_F(HealthConsole, IllnessesDepartmentsAndATreatment) {
    int status = 0;
    auto a =
        Run("prop.add knee 250\n"
            "time.add 150\n"
            "ill\n"
            "hospital psychology\n"
            "doctor 温医生\n"
            "hospital 骨科\n"
            "doctor 高医生\n"
            "confirm\n"
            "seconds 1\n"
            "ui HospitalCanvas/Section\n"
            "doctor 高医生\n"
            "hospital heart\n",
            &status);
    EXPECT_EQ(status, 1);  // the last two are refused
    ASSERT_EQ(a.size(), 11u);
    const auto& ills = a[2]["ills"];
    ASSERT_EQ(ills.size(), 10u);
    EXPECT_EQ(ills[0]["name"], "皮肤病");
    EXPECT_EQ(ills[2]["property"], "knee");
    EXPECT_EQ(ills[2]["value"], 254);
    EXPECT_EQ(ills[2]["level"], "中期");
    EXPECT_EQ(ills[2]["gathered"], 30);
    EXPECT_EQ(ills[8]["value"], 30);  // 免疫力低 starts at 30
    // 10:30 on a Monday: the psychologist sees patients from 14:00.
    EXPECT_EQ(a[3]["section"], "心理科");
    EXPECT_EQ(a[3]["doctors"][0]["onDuty"], false);
    EXPECT_EQ(a[4]["refused"], "温医生不在出诊时间");
    EXPECT_EQ(a[5]["doctors"][0]["onDuty"], true);
    EXPECT_EQ(a[6]["behaviour"], "beh_treat_ortho");
    EXPECT_EQ(a[6]["open"], true);
    EXPECT_EQ(a[7]["confirmed"], true);
    EXPECT_EQ(a[8]["active"], false);
    EXPECT_TRUE(a[9].contains("error"));  // no department is open any more
    EXPECT_TRUE(a[10].contains("error"));
}

}  // namespace
