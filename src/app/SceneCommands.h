#pragma once
// Scenario words that act on the scene's objects and on the pointer.
namespace bw {

class ScenarioRegistry;

void addObjectCommands(ScenarioRegistry& registry);   // show, hide
void addPointerCommands(ScenarioRegistry& registry);  // pointer down|move|up, touches
void addScreenCommands(ScenarioRegistry& registry);   // key, click, screen, screenshot

}  // namespace bw
