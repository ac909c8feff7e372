#include "app/app.hpp"
namespace mf::app {
int run(int, char**) { return 0; }
}
