/*
 * Checks that the processor can be constructed and reports its name.
 */
#include "PluginProcessor.h"
#include <gtest/gtest.h>

TEST (Smoke, ProcessorHasItsName)
{
    VelorinaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "velorina");
}
