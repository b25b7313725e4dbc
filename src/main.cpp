#include "app/app_main.hpp"

int main(int argc, char** argv) { return cascade::RunApp(argc, argv); }
