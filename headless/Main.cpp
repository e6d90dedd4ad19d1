#include <juce_core/juce_core.h>

int main (int argc, char* argv[])
{
    return 0;
}
