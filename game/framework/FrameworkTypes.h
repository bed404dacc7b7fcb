#pragma once
// Registers every framework type content can name: data bank assets, listeners and accessors,
// states, behaviours, conditions, the machine description and its components.
namespace engine {
class TypeRegistry;
}

void RegisterFrameworkTypes(engine::TypeRegistry& types);
