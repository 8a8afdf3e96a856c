// Every OpenGL ES entry point the engine calls, as one X-macro list: X(return type, name without
// the "gl" prefix, (parameters)). Used to build the function table of GLFunctions.h.
#pragma once

// clang-format off
#define KORVA_GL_FUNCTIONS(X) \
  /* OpenGL ES 2.0 */ \
  X(void, ActiveTexture, (GLenum texture)) \
  X(void, AttachShader, (GLuint program, GLuint shader)) \
  X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar *name)) \
  X(void, BindBuffer, (GLenum target, GLuint buffer)) \
  X(void, BindFramebuffer, (GLenum target, GLuint framebuffer)) \
  X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer)) \
  X(void, BindTexture, (GLenum target, GLuint texture)) \
  X(void, BlendColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
  X(void, BlendEquation, (GLenum mode)) \
  X(void, BlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha)) \
  X(void, BlendFunc, (GLenum sfactor, GLenum dfactor)) \
  X(void, BlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha)) \
  X(void, BufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage)) \
  X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data)) \
  X(GLenum, CheckFramebufferStatus, (GLenum target)) \
  X(void, Clear, (GLbitfield mask)) \
  X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
  X(void, ClearDepthf, (GLfloat d)) \
  X(void, ClearStencil, (GLint s)) \
  X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)) \
  X(void, CompileShader, (GLuint shader)) \
  X(void, CompressedTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void *data)) \
  X(void, CompressedTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void *data)) \
  X(void, CopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border)) \
  X(void, CopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)) \
  X(GLuint, CreateProgram, ()) \
  X(GLuint, CreateShader, (GLenum type)) \
  X(void, CullFace, (GLenum mode)) \
  X(void, DeleteBuffers, (GLsizei n, const GLuint *buffers)) \
  X(void, DeleteFramebuffers, (GLsizei n, const GLuint *framebuffers)) \
  X(void, DeleteProgram, (GLuint program)) \
  X(void, DeleteRenderbuffers, (GLsizei n, const GLuint *renderbuffers)) \
  X(void, DeleteShader, (GLuint shader)) \
  X(void, DeleteTextures, (GLsizei n, const GLuint *textures)) \
  X(void, DepthFunc, (GLenum func)) \
  X(void, DepthMask, (GLboolean flag)) \
  X(void, DepthRangef, (GLfloat n, GLfloat f)) \
  X(void, DetachShader, (GLuint program, GLuint shader)) \
  X(void, Disable, (GLenum cap)) \
  X(void, DisableVertexAttribArray, (GLuint index)) \
  X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count)) \
  X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void *indices)) \
  X(void, Enable, (GLenum cap)) \
  X(void, EnableVertexAttribArray, (GLuint index)) \
  X(void, Finish, ()) \
  X(void, Flush, ()) \
  X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)) \
  X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
  X(void, FrontFace, (GLenum mode)) \
  X(void, GenBuffers, (GLsizei n, GLuint *buffers)) \
  X(void, GenerateMipmap, (GLenum target)) \
  X(void, GenFramebuffers, (GLsizei n, GLuint *framebuffers)) \
  X(void, GenRenderbuffers, (GLsizei n, GLuint *renderbuffers)) \
  X(void, GenTextures, (GLsizei n, GLuint *textures)) \
  X(void, GetActiveAttrib, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name)) \
  X(void, GetActiveUniform, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name)) \
  X(void, GetAttachedShaders, (GLuint program, GLsizei maxCount, GLsizei *count, GLuint *shaders)) \
  X(GLint, GetAttribLocation, (GLuint program, const GLchar *name)) \
  X(void, GetBooleanv, (GLenum pname, GLboolean *data)) \
  X(void, GetBufferParameteriv, (GLenum target, GLenum pname, GLint *params)) \
  X(GLenum, GetError, ()) \
  X(void, GetFloatv, (GLenum pname, GLfloat *data)) \
  X(void, GetFramebufferAttachmentParameteriv, (GLenum target, GLenum attachment, GLenum pname, GLint *params)) \
  X(void, GetIntegerv, (GLenum pname, GLint *data)) \
  X(void, GetProgramiv, (GLuint program, GLenum pname, GLint *params)) \
  X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog)) \
  X(void, GetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint *params)) \
  X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint *params)) \
  X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog)) \
  X(void, GetShaderPrecisionFormat, (GLenum shadertype, GLenum precisiontype, GLint *range, GLint *precision)) \
  X(void, GetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *source)) \
  X(const GLubyte *, GetString, (GLenum name)) \
  X(void, GetTexParameterfv, (GLenum target, GLenum pname, GLfloat *params)) \
  X(void, GetTexParameteriv, (GLenum target, GLenum pname, GLint *params)) \
  X(void, GetUniformfv, (GLuint program, GLint location, GLfloat *params)) \
  X(void, GetUniformiv, (GLuint program, GLint location, GLint *params)) \
  X(GLint, GetUniformLocation, (GLuint program, const GLchar *name)) \
  X(void, GetVertexAttribfv, (GLuint index, GLenum pname, GLfloat *params)) \
  X(void, GetVertexAttribiv, (GLuint index, GLenum pname, GLint *params)) \
  X(void, GetVertexAttribPointerv, (GLuint index, GLenum pname, void **pointer)) \
  X(void, Hint, (GLenum target, GLenum mode)) \
  X(GLboolean, IsBuffer, (GLuint buffer)) \
  X(GLboolean, IsEnabled, (GLenum cap)) \
  X(GLboolean, IsFramebuffer, (GLuint framebuffer)) \
  X(GLboolean, IsProgram, (GLuint program)) \
  X(GLboolean, IsRenderbuffer, (GLuint renderbuffer)) \
  X(GLboolean, IsShader, (GLuint shader)) \
  X(GLboolean, IsTexture, (GLuint texture)) \
  X(void, LineWidth, (GLfloat width)) \
  X(void, LinkProgram, (GLuint program)) \
  X(void, PixelStorei, (GLenum pname, GLint param)) \
  X(void, PolygonOffset, (GLfloat factor, GLfloat units)) \
  X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels)) \
  X(void, ReleaseShaderCompiler, ()) \
  X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
  X(void, SampleCoverage, (GLfloat value, GLboolean invert)) \
  X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height)) \
  X(void, ShaderBinary, (GLsizei count, const GLuint *shaders, GLenum binaryFormat, const void *binary, GLsizei length)) \
  X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length)) \
  X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask)) \
  X(void, StencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask)) \
  X(void, StencilMask, (GLuint mask)) \
  X(void, StencilMaskSeparate, (GLenum face, GLuint mask)) \
  X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass)) \
  X(void, StencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass)) \
  X(void, TexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels)) \
  X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param)) \
  X(void, TexParameterfv, (GLenum target, GLenum pname, const GLfloat *params)) \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint param)) \
  X(void, TexParameteriv, (GLenum target, GLenum pname, const GLint *params)) \
  X(void, TexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels)) \
  X(void, Uniform1f, (GLint location, GLfloat v0)) \
  X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat *value)) \
  X(void, Uniform1i, (GLint location, GLint v0)) \
  X(void, Uniform1iv, (GLint location, GLsizei count, const GLint *value)) \
  X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1)) \
  X(void, Uniform2fv, (GLint location, GLsizei count, const GLfloat *value)) \
  X(void, Uniform2i, (GLint location, GLint v0, GLint v1)) \
  X(void, Uniform2iv, (GLint location, GLsizei count, const GLint *value)) \
  X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2)) \
  X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat *value)) \
  X(void, Uniform3i, (GLint location, GLint v0, GLint v1, GLint v2)) \
  X(void, Uniform3iv, (GLint location, GLsizei count, const GLint *value)) \
  X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)) \
  X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat *value)) \
  X(void, Uniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3)) \
  X(void, Uniform4iv, (GLint location, GLsizei count, const GLint *value)) \
  X(void, UniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
  X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
  X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
  X(void, UseProgram, (GLuint program)) \
  X(void, ValidateProgram, (GLuint program)) \
  X(void, VertexAttrib1f, (GLuint index, GLfloat x)) \
  X(void, VertexAttrib1fv, (GLuint index, const GLfloat *v)) \
  X(void, VertexAttrib2f, (GLuint index, GLfloat x, GLfloat y)) \
  X(void, VertexAttrib2fv, (GLuint index, const GLfloat *v)) \
  X(void, VertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z)) \
  X(void, VertexAttrib3fv, (GLuint index, const GLfloat *v)) \
  X(void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)) \
  X(void, VertexAttrib4fv, (GLuint index, const GLfloat *v)) \
  X(void, VertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer)) \
  X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height)) \
  /* OpenGL ES 1.1 only */ \
  X(void, AlphaFunc, (GLenum func, GLfloat ref)) \
  X(void, ClipPlanef, (GLenum p, const GLfloat *eqn)) \
  X(void, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
  X(void, Fogf, (GLenum pname, GLfloat param)) \
  X(void, Fogfv, (GLenum pname, const GLfloat *params)) \
  X(void, Frustumf, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f)) \
  X(void, GetClipPlanef, (GLenum plane, GLfloat *equation)) \
  X(void, GetLightfv, (GLenum light, GLenum pname, GLfloat *params)) \
  X(void, GetMaterialfv, (GLenum face, GLenum pname, GLfloat *params)) \
  X(void, GetTexEnvfv, (GLenum target, GLenum pname, GLfloat *params)) \
  X(void, LightModelf, (GLenum pname, GLfloat param)) \
  X(void, LightModelfv, (GLenum pname, const GLfloat *params)) \
  X(void, Lightf, (GLenum light, GLenum pname, GLfloat param)) \
  X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat *params)) \
  X(void, LoadMatrixf, (const GLfloat *m)) \
  X(void, Materialf, (GLenum face, GLenum pname, GLfloat param)) \
  X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat *params)) \
  X(void, MultMatrixf, (const GLfloat *m)) \
  X(void, MultiTexCoord4f, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q)) \
  X(void, Normal3f, (GLfloat nx, GLfloat ny, GLfloat nz)) \
  X(void, Orthof, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f)) \
  X(void, PointParameterf, (GLenum pname, GLfloat param)) \
  X(void, PointParameterfv, (GLenum pname, const GLfloat *params)) \
  X(void, PointSize, (GLfloat size)) \
  X(void, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z)) \
  X(void, Scalef, (GLfloat x, GLfloat y, GLfloat z)) \
  X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param)) \
  X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat *params)) \
  X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z)) \
  X(void, AlphaFuncx, (GLenum func, GLfixed ref)) \
  X(void, ClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha)) \
  X(void, ClearDepthx, (GLfixed depth)) \
  X(void, ClientActiveTexture, (GLenum texture)) \
  X(void, ClipPlanex, (GLenum plane, const GLfixed *equation)) \
  X(void, Color4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha)) \
  X(void, Color4x, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha)) \
  X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer)) \
  X(void, DepthRangex, (GLfixed n, GLfixed f)) \
  X(void, DisableClientState, (GLenum array)) \
  X(void, EnableClientState, (GLenum array)) \
  X(void, Fogx, (GLenum pname, GLfixed param)) \
  X(void, Fogxv, (GLenum pname, const GLfixed *param)) \
  X(void, Frustumx, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f)) \
  X(void, GetClipPlanex, (GLenum plane, GLfixed *equation)) \
  X(void, GetFixedv, (GLenum pname, GLfixed *params)) \
  X(void, GetLightxv, (GLenum light, GLenum pname, GLfixed *params)) \
  X(void, GetMaterialxv, (GLenum face, GLenum pname, GLfixed *params)) \
  X(void, GetPointerv, (GLenum pname, void **params)) \
  X(void, GetTexEnviv, (GLenum target, GLenum pname, GLint *params)) \
  X(void, GetTexEnvxv, (GLenum target, GLenum pname, GLfixed *params)) \
  X(void, GetTexParameterxv, (GLenum target, GLenum pname, GLfixed *params)) \
  X(void, LightModelx, (GLenum pname, GLfixed param)) \
  X(void, LightModelxv, (GLenum pname, const GLfixed *param)) \
  X(void, Lightx, (GLenum light, GLenum pname, GLfixed param)) \
  X(void, Lightxv, (GLenum light, GLenum pname, const GLfixed *params)) \
  X(void, LineWidthx, (GLfixed width)) \
  X(void, LoadIdentity, ()) \
  X(void, LoadMatrixx, (const GLfixed *m)) \
  X(void, LogicOp, (GLenum opcode)) \
  X(void, Materialx, (GLenum face, GLenum pname, GLfixed param)) \
  X(void, Materialxv, (GLenum face, GLenum pname, const GLfixed *param)) \
  X(void, MatrixMode, (GLenum mode)) \
  X(void, MultMatrixx, (const GLfixed *m)) \
  X(void, MultiTexCoord4x, (GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q)) \
  X(void, Normal3x, (GLfixed nx, GLfixed ny, GLfixed nz)) \
  X(void, NormalPointer, (GLenum type, GLsizei stride, const void *pointer)) \
  X(void, Orthox, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f)) \
  X(void, PointParameterx, (GLenum pname, GLfixed param)) \
  X(void, PointParameterxv, (GLenum pname, const GLfixed *params)) \
  X(void, PointSizex, (GLfixed size)) \
  X(void, PolygonOffsetx, (GLfixed factor, GLfixed units)) \
  X(void, PopMatrix, ()) \
  X(void, PushMatrix, ()) \
  X(void, Rotatex, (GLfixed angle, GLfixed x, GLfixed y, GLfixed z)) \
  X(void, SampleCoveragex, (GLclampx value, GLboolean invert)) \
  X(void, Scalex, (GLfixed x, GLfixed y, GLfixed z)) \
  X(void, ShadeModel, (GLenum mode)) \
  X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer)) \
  X(void, TexEnvi, (GLenum target, GLenum pname, GLint param)) \
  X(void, TexEnvx, (GLenum target, GLenum pname, GLfixed param)) \
  X(void, TexEnviv, (GLenum target, GLenum pname, const GLint *params)) \
  X(void, TexEnvxv, (GLenum target, GLenum pname, const GLfixed *params)) \
  X(void, TexParameterx, (GLenum target, GLenum pname, GLfixed param)) \
  X(void, TexParameterxv, (GLenum target, GLenum pname, const GLfixed *params)) \
  X(void, Translatex, (GLfixed x, GLfixed y, GLfixed z)) \
  X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer)) \
  X(void, PointSizePointerOES, (GLenum type, GLsizei stride, const void *pointer)) \
  /* extensions */ \
  X(void *, MapBufferOES, (GLenum target, GLenum access)) \
  X(GLboolean, UnmapBufferOES, (GLenum target)) \
  X(void, BindVertexArrayOES, (GLuint array)) \
  X(void, DeleteVertexArraysOES, (GLsizei n, const GLuint *arrays)) \
  X(void, GenVertexArraysOES, (GLsizei n, GLuint *arrays)) \
  X(void, DiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum *attachments)) \
  X(void, BindRenderbufferOES, (GLenum target, GLuint renderbuffer)) \
  X(void, DeleteRenderbuffersOES, (GLsizei n, const GLuint *renderbuffers)) \
  X(void, GenRenderbuffersOES, (GLsizei n, GLuint *renderbuffers)) \
  X(void, RenderbufferStorageOES, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
  X(void, GetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint *params)) \
  X(GLboolean, IsFramebufferOES, (GLuint framebuffer)) \
  X(void, BindFramebufferOES, (GLenum target, GLuint framebuffer)) \
  X(void, DeleteFramebuffersOES, (GLsizei n, const GLuint *framebuffers)) \
  X(void, GenFramebuffersOES, (GLsizei n, GLuint *framebuffers)) \
  X(GLenum, CheckFramebufferStatusOES, (GLenum target)) \
  X(void, FramebufferRenderbufferOES, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)) \
  X(void, FramebufferTexture2DOES, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
  X(void, GetFramebufferAttachmentParameterivOES, (GLenum target, GLenum attachment, GLenum pname, GLint *params)) \
  X(void, GenerateMipmapOES, (GLenum target))

// clang-format on
