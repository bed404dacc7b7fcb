#pragma once
// Every type content can name, from every engine module and game subsystem.
namespace engine {
class TypeRegistry;
}

void RegisterGameTypes(engine::TypeRegistry& types);
