#pragma once
namespace engine {
class TypeRegistry;
}

// Every crowd-combat type content can name.
void RegisterCombatTypes(engine::TypeRegistry& r);
