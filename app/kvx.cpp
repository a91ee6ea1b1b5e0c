// The planner's executable: everything happens in PlannerMain.
#include "app/main_startup.h"

int main(int argc, char** argv)
{
    return PlannerMain(argc, argv);
}
