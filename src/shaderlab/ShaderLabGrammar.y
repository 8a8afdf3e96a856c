%{
// Grammar of the shader language. The actions fill the parse records; a stack of render-state
// blocks lets Category, SubShader, Pass, Fog and Material blocks inherit their surroundings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shaderlab/ParserRecords.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/ShaderLabParseContext.h"
#include "shaderlab/ShaderLabLocks.h"
#include "shaderlab/ShaderLabParser.h"
#include "shaderlab/TagNames.h"
#include "strings/StringUtilities.h"

using namespace ShaderLab;

int shaderlab_yylex();
static void shaderlab_yyerror(const char* message) { ReportScanError(message); }

namespace {

ShaderLabParseContext& Ctx() { return GetParseContext(); }
ParserState& Top() { return *Ctx().states.back(); }
void Push() { Ctx().states.push_back(std::make_unique<ParserState>(Top())); }
void Pop() { Ctx().states.pop_back(); }

// Takes a scanner text and frees it.
std::string Take(char* text) {
  std::string s(text);
  std::free(text);
  return s;
}
int PropertyID(char* text) { return PropertyName(Take(text)).index; }
void AddError(const std::string& message) {
  Ctx().errors->AddShaderError(message, GetScanLine(), false);
}
int Truncate(float value) { return static_cast<int>(value); }

ParserProperty& NewProperty(std::vector<ParserProperty>* list, char* name, char* description, int type) {
  list->emplace_back();
  ParserProperty& p = list->back();
  p.name = Take(name);
  p.description = Take(description);
  p.type = type;
  return p;
}

// Float and Vector statements go into the last constant buffer once one is declared.
std::vector<ParserVectorParam>& VectorParams(ParserSubProgram& sp) {
  return sp.constantBuffers.empty() ? sp.vectorParams : sp.constantBuffers.back().vectorParams;
}
std::vector<ParserMatrixParam>& MatrixParams(ParserSubProgram& sp) {
  return sp.constantBuffers.empty() ? sp.matrixParams : sp.constantBuffers.back().matrixParams;
}

}  // namespace
%}

%code requires {
#include <cstdint>
#include <string>
#include <vector>
#include "shaderlab/ParserRecords.h"
struct ShaderLabFloat4 { float v[4]; };
}

%define api.prefix {shaderlab_yy}
%token-table

%union {
  float number;
  int value;
  char* text;
  bool boolean;
  uint32_t word;
  ShaderLab::ParserSubShader* subShader;
  std::vector<std::unique_ptr<ShaderLab::ParserBasePass>>* passes;
  ShaderLab::ParserBasePass* pass;
  ShaderLab::ParserGrabPass* grabPass;
  std::vector<ShaderLab::ParserProperty>* properties;
  ShaderLab::ParserChannels* channels;
  ShaderLab::TagMap* tags;
  ShaderLab::ParserState* state;
  std::vector<ShaderLab::ParserTexEnv>* texEnvs;
  ShaderLab::ParserTexEnv* texEnv;
  ShaderLab::ParserSubPrograms* subPrograms;
  ShaderLab::ParserSubProgram* subProgram;
  std::vector<std::string>* strings;
  ShaderLab::ParserTextureProperty* textureOptions;
  ShaderLab::FloatValue* floatValue;
  ShaderLab::VectorValue* vectorValue;
  ShaderLabFloat4* float4;
}

%token T_Shader T_Properties T_SubShader T_Category T_Fallback T_Dependency T_Pass T_GrabPass
%token T_UsePass T_Tags T_LOD T_Name T_Range T_Bind T_BindChannels T_On T_Off T_Lighting
%token T_SeparateSpecular T_Material T_Ambient T_Diffuse T_Specular T_Emission T_Shininess
%token T_Color T_ColorMaterial T_ZWrite T_ZTest T_AlphaTest T_AlphaToMask T_Offset T_Cull T_Fog
%token T_ColorMask T_Blend T_BlendOp T_Program T_SubProgram T_SetTexture T_Float T_Vector
%token T_Matrix T_Keywords T_ConstBuffer T_BindCB T_ConstantColor T_Combine T_One T_Double
%token T_Quad T_Lerp T_Dot3 T_Dot3RGBA T_LightmapMode T_TexGen T_Mode T_Density
%token <value> T_CullValue T_BlendFactor T_BlendOpValue T_CompareValue T_ColorMaskValue
%token <value> T_FogModeValue T_TexGenValue T_TextureDimensionValue T_CombineSource
%token <value> T_ChannelValue T_ColorMaterialValue
%token <text> T_Identifier T_String T_BracketName
%token <number> T_Number

%type <subShader> subshader
%type <passes> subshader_contents
%type <pass> pass
%type <grabPass> grabpass_contents
%type <properties> properties property_list
%type <channels> bind_list
%type <tags> tag_list
%type <state> state_list fog_list material_list
%type <texEnvs> texture_list
%type <texEnv> set_texture texture_stage
%type <subPrograms> subprogram_list
%type <subProgram> subprogram_body
%type <strings> keyword_list
%type <textureOptions> texture_options
%type <word> combine_expr
%type <value> combine_arg combine_scale combine_op
%type <floatValue> float_value
%type <boolean> on_off
%type <vectorValue> color_value
%type <float4> constant_color

%destructor { std::free($$); } <text>
%destructor { delete $$; } <subShader> <passes> <pass> <grabPass> <properties> <channels> <tags>
%destructor { delete $$; } <texEnvs> <texEnv> <subPrograms> <subProgram> <strings>
%destructor { delete $$; } <textureOptions> <floatValue> <vectorValue> <float4>

%start shader

%%

shader
  : T_Shader T_String
      {
        std::string name = Take($2);
        $2 = nullptr;  // still on the stack until the rule ends
        SetCurrentShaderName(name);
        Ctx().shader->name = name;
      }
    '{' properties
      {
        if ($5 != nullptr) {
          Ctx().shader->properties = std::move(*$5);
          delete $5;
          $5 = nullptr;  // still on the stack until the rule ends
        }
      }
    shader_body '}'
  ;

shader_body
  : %empty
  | shader_body category
  | shader_body subshader { Ctx().shader->subShaders.emplace_back($2); }
  | shader_body shader_link
  ;

category
  : T_Category '{' { Push(); } state_list shader_body '}' { Pop(); }
  ;

subshader
  : T_SubShader '{' { Push(); } subshader_contents '}'
      {
        $$ = new ParserSubShader;
        $$->tags = Top().tags;
        $$->LOD = Top().LOD;
        $$->passes = std::move(*$4);
        delete $4;
        Pop();
      }
  ;

shader_link
  : T_Fallback T_String { Ctx().shader->fallback = Take($2); }
  | T_Fallback T_String ',' T_Number { Ctx().shader->fallback = Take($2); }
  | T_Fallback T_Off { Ctx().shader->fallbackOff = true; }
  | T_Dependency T_String '=' T_String
      { Ctx().shader->dependencies.emplace_back(Take($2), Take($4)); }
  ;

subshader_contents
  : state_list pass
      {
        $$ = new std::vector<std::unique_ptr<ParserBasePass>>;
        $$->emplace_back($2);
      }
  | subshader_contents state_list pass { $$ = $1; $$->emplace_back($3); }
  ;

pass
  : T_Pass '{'
      {
        Push();
        for (auto& slot : Ctx().programs) slot.reset();
      }
    state_list texture_list '}'
      {
        ParserPass* p = new ParserPass;
        p->state = Top();
        for (int i = 0; i < 3; ++i) p->programs[i] = std::move(Ctx().programs[i]);
        p->textureStages = std::move(*$5);
        delete $5;
        Pop();
        $$ = p;
      }
  | T_GrabPass '{' grabpass_contents '}' { $$ = $3; }
  | T_UsePass T_String
      {
        ParserUsePass* p = new ParserUsePass;
        p->name = Take($2);
        $$ = p;
      }
  ;

grabpass_contents
  : %empty { $$ = new ParserGrabPass; }
  | grabpass_contents T_Tags '{' tag_list '}'
      {
        $$ = $1;
        $$->tags.insert($4->begin(), $4->end());
        delete $4;
      }
  | grabpass_contents T_Name T_String { $$ = $1; $$->name = ToUpper(Take($3)); }
  | grabpass_contents T_String { $$ = $1; $$->textureName = Take($2); }
  ;

properties
  : %empty { $$ = nullptr; }
  | T_Properties '{' property_list '}' { $$ = $3; }
  ;

property_list
  : %empty { $$ = new std::vector<ParserProperty>; }
  | property_list T_Identifier '(' T_String ',' T_Color ')' '=' constant_color
      {
        $$ = $1;
        ParserProperty& p = NewProperty($$, $2, $4, kPropColor);
        std::memcpy(p.values, $9->v, sizeof(p.values));
        delete $9;
      }
  | property_list T_Identifier '(' T_String ',' T_Float ')' '=' constant_color
      {
        $$ = $1;
        ParserProperty& p = NewProperty($$, $2, $4, kPropVector);
        std::memcpy(p.values, $9->v, sizeof(p.values));
        delete $9;
      }
  | property_list T_Identifier '(' T_String ',' T_Vector ')' '=' constant_color
      {
        $$ = $1;
        ParserProperty& p = NewProperty($$, $2, $4, kPropVector);
        std::memcpy(p.values, $9->v, sizeof(p.values));
        delete $9;
      }
  | property_list T_Identifier '(' T_String ',' T_Float ')' '=' T_Number
      {
        $$ = $1;
        NewProperty($$, $2, $4, kPropFloat).values[0] = $9;
      }
  | property_list T_Identifier '(' T_String ',' T_Range '(' T_Number ',' T_Number ')' ')' '=' T_Number
      {
        $$ = $1;
        ParserProperty& p = NewProperty($$, $2, $4, kPropRange);
        p.values[0] = $14;
        p.values[1] = $8;
        p.values[2] = $10;
      }
  | property_list T_Identifier '(' T_String ',' T_TextureDimensionValue ')' '=' T_String
      {
        $$ = $1;
        ParserProperty& p = NewProperty($$, $2, $4, kPropTexture);
        p.texture.defaultTexture = Take($9);
        p.texture.dimension = $6;
      }
  | property_list T_Identifier '(' T_String ',' T_TextureDimensionValue ')' '=' T_String '{' texture_options '}'
      {
        $$ = $1;
        ParserProperty& p = NewProperty($$, $2, $4, kPropTexture);
        p.texture = *$11;
        delete $11;
        p.texture.defaultTexture = Take($9);
        p.texture.dimension = $6;
      }
  ;

texture_options
  : %empty { $$ = new ParserTextureProperty; }
  | texture_options T_TextureDimensionValue { $$ = $1; $$->dimension = $2; }
  | texture_options T_TexGen T_TexGenValue { $$ = $1; $$->texGen = $3; }
  | texture_options T_Matrix T_BracketName { $$ = $1; $$->matrixName = Take($3); }
  | texture_options T_LightmapMode { $$ = $1; }
  ;

constant_color
  : '(' T_Number ',' T_Number ',' T_Number ',' T_Number ')'
      { $$ = new ShaderLabFloat4{{$2, $4, $6, $8}}; }
  | '(' T_Number ',' T_Number ',' T_Number ')'
      { $$ = new ShaderLabFloat4{{$2, $4, $6, 1.0f}}; }
  ;

state_list
  : %empty { $$ = &Top(); }
  | state_list T_LOD T_Number { $$ = $1; $$->LOD = Truncate($3); }
  | state_list T_Name T_String { $$ = $1; $$->name = ToUpper(Take($3)); }
  | state_list T_Tags '{' tag_list '}'
      {
        $$ = $1;
        $$->tags.insert($4->begin(), $4->end());
        delete $4;
      }
  | state_list T_BindChannels '{' bind_list '}'
      {
        $$ = $1;
        for (int t = 0; t < kVertexCompCount; ++t)
          if ($4->sources[t] != -1) $$->channels.Bind($4->sources[t], t, false, nullptr);
        delete $4;
      }
  | state_list T_Material '{' material_list '}'
      {
        ParserState inner = *$4;
        Pop();
        $$ = &Top();
        $$->diffuse = inner.diffuse;
        $$->ambient = inner.ambient;
        $$->specular = inner.specular;
        $$->emission = inner.emission;
        $$->shininess = inner.shininess;
      }
  | state_list T_Fog '{' fog_list '}'
      {
        ParserState inner = *$4;
        Pop();
        $$ = &Top();
        $$->fogStart = inner.fogStart;
        $$->fogEnd = inner.fogEnd;
        $$->fogDensity = inner.fogDensity;
        $$->fogColor = inner.fogColor;
        $$->fogMode = inner.fogMode;
      }
  | state_list T_Color color_value { $$ = $1; $$->color = *$3; delete $3; }
  | state_list T_Lighting on_off { $$ = $1; $$->lighting = $3; }
  | state_list T_AlphaToMask on_off { $$ = $1; $$->alphaToMask = $3; }
  | state_list T_ZTest T_CompareValue { $$ = $1; $$->zTest = $3; }
  | state_list T_ZTest T_Off { $$ = $1; $$->zTest = 0; }
  | state_list T_ZWrite on_off { $$ = $1; $$->zWrite = $3; }
  | state_list T_ColorMaterial T_ColorMaterialValue { $$ = $1; $$->colorMaterial = $3; }
  | state_list T_ColorMask T_ColorMaskValue { $$ = $1; $$->colorMask = $3; }
  | state_list T_ColorMask T_Off { $$ = $1; $$->colorMask = 0; }
  | state_list T_AlphaTest T_CompareValue float_value
      {
        $$ = $1;
        $$->alphaTest = $3;
        $$->alphaRef = *$4;
        delete $4;
      }
  | state_list T_AlphaTest T_Off { $$ = $1; $$->alphaTest = 0; }
  | state_list T_Cull T_CullValue { $$ = $1; $$->cull = $3; }
  | state_list T_Cull T_Off { $$ = $1; $$->cull = 0; }
  | state_list T_Blend T_BlendFactor T_BlendFactor ',' T_BlendFactor T_BlendFactor
      {
        $$ = $1;
        $$->srcBlend = $3;
        $$->dstBlend = $4;
        $$->srcBlendAlpha = $6;
        $$->dstBlendAlpha = $7;
      }
  | state_list T_Blend T_BlendFactor T_BlendFactor
      {
        $$ = $1;
        $$->srcBlend = $$->srcBlendAlpha = $3;
        $$->dstBlend = $$->dstBlendAlpha = $4;
      }
  | state_list T_Blend T_Off
      {
        $$ = $1;
        $$->srcBlend = $$->srcBlendAlpha = 1;
        $$->dstBlend = $$->dstBlendAlpha = 0;
      }
  | state_list T_BlendOp T_BlendOpValue ',' T_BlendOpValue
      {
        $$ = $1;
        $$->blendOp = $3;
        $$->blendOpAlpha = $5;
      }
  | state_list T_BlendOp T_BlendOpValue { $$ = $1; $$->blendOp = $$->blendOpAlpha = $3; }
  | state_list T_SeparateSpecular on_off { $$ = $1; $$->separateSpecular = $3; }
  | state_list T_Offset T_Number ',' T_Number
      {
        $$ = $1;
        $$->offsetFactor = $3;
        $$->offsetUnits = $5;
      }
  | state_list T_Program T_String '{' subprogram_list '}'
      {
        $$ = $1;
        std::string type = Take($3);
        int slot = type == "vp" ? 1 : type == "fp" ? 2 : -1;
        if (slot == -1) {
          AddError("Shader program had errors");
          delete $5;
        } else {
          if (Ctx().programs[slot])
            AddError(FormatString("Shader program of type '%s' already exists", type.c_str()));
          Ctx().programs[slot].reset($5);
        }
      }
  ;

bind_list
  : T_Bind T_String ',' T_ChannelValue
      {
        $$ = new ParserChannels;
        $$->Bind(GetSourceChannel(Take($2)), $4, true, Ctx().errors);
      }
  | bind_list T_Bind T_String ',' T_ChannelValue
      {
        $$ = $1;
        $$->Bind(GetSourceChannel(Take($3)), $5, true, Ctx().errors);
      }
  ;

tag_list
  : %empty { $$ = new TagMap; }
  | tag_list T_Identifier '=' T_Identifier
      {
        $$ = $1;
        (*$$)[GetTagID(Take($2))] = GetTagID(Take($4));
      }
  | tag_list T_String '=' T_String
      {
        $$ = $1;
        (*$$)[GetTagID(Take($2))] = GetTagID(Take($4));
      }
  ;

fog_list
  : %empty { Push(); $$ = &Top(); }
  | fog_list T_Color color_value { $$ = $1; $$->fogColor = *$3; delete $3; }
  | fog_list T_Mode T_FogModeValue { $$ = $1; $$->fogMode = $3; }
  | fog_list T_Density float_value { $$ = $1; $$->fogDensity = *$3; delete $3; }
  | fog_list T_Range float_value ',' float_value
      {
        $$ = $1;
        $$->fogStart = *$3;
        $$->fogEnd = *$5;
        delete $3;
        delete $5;
      }
  ;

material_list
  : %empty { Push(); $$ = &Top(); }
  | material_list T_Ambient color_value { $$ = $1; $$->ambient = *$3; delete $3; }
  | material_list T_Diffuse color_value { $$ = $1; $$->diffuse = *$3; delete $3; }
  | material_list T_Specular color_value { $$ = $1; $$->specular = *$3; delete $3; }
  | material_list T_Emission color_value { $$ = $1; $$->emission = *$3; delete $3; }
  | material_list T_Shininess float_value { $$ = $1; $$->shininess = *$3; delete $3; }
  ;

on_off
  : T_On { $$ = true; }
  | T_Off { $$ = false; }
  ;

float_value
  : T_Number { $$ = new FloatValue; $$->SetConstant($1); }
  | T_BracketName { $$ = new FloatValue; $$->SetProperty(PropertyID($1)); }
  ;

color_value
  : '(' float_value ',' float_value ',' float_value ',' float_value ')'
      {
        $$ = new VectorValue;
        $$->x = *$2; $$->y = *$4; $$->z = *$6; $$->w = *$8;
        delete $2; delete $4; delete $6; delete $8;
      }
  | '(' float_value ',' float_value ',' float_value ')'
      {
        $$ = new VectorValue;
        $$->x = *$2; $$->y = *$4; $$->z = *$6;
        $$->w.SetConstant(1.0f);
        delete $2; delete $4; delete $6;
      }
  | T_BracketName { $$ = new VectorValue; $$->ref = PropertyID($1); }
  ;

texture_list
  : %empty { $$ = new std::vector<ParserTexEnv>; }
  | texture_list set_texture { $$ = $1; $$->push_back(*$2); delete $2; }
  ;

set_texture
  : T_SetTexture T_BracketName { $$ = new ParserTexEnv; $$->texture = PropertyID($2); }
  | T_SetTexture T_BracketName '{' texture_stage '}' { $$ = $4; $$->texture = PropertyID($2); }
  ;

texture_stage
  : %empty { $$ = new ParserTexEnv; }
  | texture_stage T_ConstantColor color_value
      {
        $$ = $1;
        $$->constantColor = *$3;
        $$->hasConstantColor = true;
        delete $3;
      }
  | texture_stage T_Combine combine_expr { $$ = $1; $$->colorCombine = $$->alphaCombine = $3; }
  | texture_stage T_Combine combine_expr ',' combine_expr
      {
        $$ = $1;
        $$->colorCombine = $3;
        $$->alphaCombine = $5 | 0x00040004u;
      }
  | texture_stage T_Matrix T_BracketName { $$ = $1; $$->matrix = PropertyID($3); }
  ;

combine_arg
  : T_One '-' T_CombineSource { $$ = $3 | 8; }
  | T_CombineSource { $$ = $1; }
  ;

combine_scale
  : %empty { $$ = 1; }
  | T_Double { $$ = 2; }
  | T_Quad { $$ = 4; }
  ;

combine_op
  : '+' { $$ = 2; }
  | '+' '-' { $$ = 3; }
  | '-' { $$ = 4; }
  | T_Dot3 { $$ = 6; }
  | T_Dot3RGBA { $$ = 7; }
  | T_Lerp '(' T_CombineSource ')' { $$ = 0x80 | $3; }
  ;

combine_expr
  : combine_arg combine_scale { $$ = (uint32_t($2) << 24) | (uint32_t($1) << 16); }
  | combine_arg combine_op combine_arg combine_scale
      { $$ = (uint32_t($4) << 24) | (uint32_t($1) << 16) | (uint32_t($2) << 8) | uint32_t($3); }
  | combine_arg '*' combine_arg combine_scale
      { $$ = (uint32_t($4) << 24) | (uint32_t($1) << 16) | (1u << 8) | uint32_t($3); }
  | combine_arg '*' combine_arg '+' combine_arg combine_scale
      { $$ = (uint32_t($6) << 24) | (uint32_t($1) << 16) | (uint32_t(0xA0 | $3) << 8) | uint32_t($5); }
  | combine_arg '*' combine_arg '+' '-' combine_arg combine_scale
      { $$ = (uint32_t($7) << 24) | (uint32_t($1) << 16) | (uint32_t(0xC0 | $3) << 8) | uint32_t($6); }
  | combine_arg '*' combine_arg '-' combine_arg combine_scale
      { $$ = (uint32_t($6) << 24) | (uint32_t($1) << 16) | (uint32_t(0xE0 | $3) << 8) | uint32_t($5); }
  ;

subprogram_list
  : %empty { $$ = new ParserSubPrograms; }
  | subprogram_list T_SubProgram T_String '{'
      { Ctx().skipSubProgram = !SubProgramMatchesRenderer($3, Ctx().renderer); std::free($3); $3 = nullptr; }
    subprogram_body '}'
      {
        $$ = $1;
        if ($6 != nullptr) $$->emplace_back($6);
        Ctx().skipSubProgram = false;
      }
  | subprogram_list T_SubProgram '{' { Ctx().skipSubProgram = false; } subprogram_body '}'
      {
        $$ = $1;
        if ($5 != nullptr) $$->emplace_back($5);
      }
  ;

subprogram_body
  : %empty { $$ = Ctx().skipSubProgram ? nullptr : new ParserSubProgram; }
  | subprogram_body T_String
      {
        $$ = $1;
        std::string text = Take($2);
        if ($$) $$->text = std::move(text);
      }
  | subprogram_body T_Bind T_String T_ChannelValue
      {
        $$ = $1;
        std::string name = Take($3);
        if ($$) $$->channels.Bind(GetSourceChannel(name), $4, false, nullptr);
      }
  | subprogram_body T_Float T_Number T_BracketName
      {
        $$ = $1;
        std::string name = Take($4);
        if ($$) VectorParams(*$$).push_back({name, Truncate($3), 1});
      }
  | subprogram_body T_Vector T_Number T_BracketName
      {
        $$ = $1;
        std::string name = Take($4);
        if ($$) VectorParams(*$$).push_back({name, Truncate($3), 4});
      }
  | subprogram_body T_Matrix T_Number T_BracketName
      {
        $$ = $1;
        std::string name = Take($4);
        if ($$) MatrixParams(*$$).push_back({name, Truncate($3), 4});
      }
  | subprogram_body T_Matrix T_Number T_BracketName T_Number
      {
        $$ = $1;
        std::string name = Take($4);
        if ($$) MatrixParams(*$$).push_back({name, Truncate($3), Truncate($5)});
      }
  | subprogram_body T_SetTexture T_Number T_BracketName T_TextureDimensionValue
      {
        $$ = $1;
        std::string name = Take($4);
        if ($$) $$->textureParams.push_back({name, Truncate($3), $5});
      }
  | subprogram_body T_SetTexture T_BracketName T_TextureDimensionValue
      {
        $$ = $1;
        std::string name = Take($3);
        if ($$) $$->textureParams.push_back({name, static_cast<int>($$->textureParams.size()), $4});
      }
  | subprogram_body T_Keywords '{' keyword_list '}'
      {
        $$ = $1;
        if ($$) {
          $$->keywords = 0;
          for (const std::string& k : *$4) {
            int bit = CreateShaderKeyword(k);
            if (bit < kMaxShaderKeywords) $$->keywords |= uint64_t(1) << bit;
          }
        }
        delete $4;
      }
  | subprogram_body T_ConstBuffer T_String T_Number
      {
        $$ = $1;
        std::string name = Take($3);
        if ($$) {
          $$->constantBuffers.emplace_back();
          $$->constantBuffers.back().name = name;
          $$->constantBuffers.back().size = Truncate($4);
        }
      }
  | subprogram_body T_BindCB T_String T_Number
      {
        $$ = $1;
        std::string name = Take($3);
        if ($$) $$->bufferBindings.push_back({name, Truncate($4)});
      }
  ;

keyword_list
  : %empty { $$ = new std::vector<std::string>; }
  | keyword_list T_String { $$ = $1; $$->push_back(Take($2)); }
  ;

%%

namespace ShaderLab {

std::vector<std::string> ScanShaderTokens(const std::string& text, ShaderErrors& errors) {
  std::lock_guard<std::recursive_mutex> lock(GetParseMutex());
  std::vector<std::string> tokens;
  ShaderLabParseContext& context = GetParseContext();
  if (context.shader != nullptr) return tokens;
  context.errors = &errors;
  BeginShaderScan(text.data(), static_cast<int>(text.size()));
  for (int token; (token = shaderlab_yylex()) != 0;) {
    std::string name = yytname[YYTRANSLATE(token)];
    if (name.rfind("T_", 0) == 0) name = name.substr(2);
    switch (token) {
      case T_Identifier: case T_String: case T_BracketName:
        name += " " + std::string(shaderlab_yylval.text);
        std::free(shaderlab_yylval.text);
        break;
      case T_Number: name += " " + FormatString("%g", shaderlab_yylval.number); break;
      case T_CullValue: case T_BlendFactor: case T_BlendOpValue: case T_CompareValue:
      case T_ColorMaskValue: case T_FogModeValue: case T_TexGenValue: case T_TextureDimensionValue:
      case T_CombineSource: case T_ChannelValue: case T_ColorMaterialValue:
        name += " " + std::to_string(shaderlab_yylval.value);
        break;
      default: break;
    }
    tokens.push_back(name + "@" + std::to_string(GetScanLine()));
  }
  EndShaderScan();
  context.errors = nullptr;
  return tokens;
}

}  // namespace ShaderLab
