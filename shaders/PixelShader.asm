// PixelShader.hlsl (ps_4_0), compiled by vkd3d-shader 2.1 (Debian 2.1+ds-1): 3 instructions, 1 temporary
ps_4_0
dcl_temps 1
dcl_sampler s0
dcl_resource_texture2d (float,float,float,float) t0
dcl_output o0.xyzw
dcl_input_ps linear v1.xy
dcl_input_ps linear v2.xyzw
sample r0.xyzw, v1.xyxx, t0.xyzw, s0
mul o0.xyzw, r0.xyzw, v2.xyzw
ret
