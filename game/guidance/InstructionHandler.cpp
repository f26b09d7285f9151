#include "game/guidance/InstructionHandler.hpp"

namespace game {

void InstructionHandler::ShowInstruction(const std::string& /*ins*/) {} // Not built yet.
void InstructionHandler::HideInstruction() {} // Not built yet.

} // namespace game
